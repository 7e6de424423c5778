#pragma once
// The sheet of one turnstile device: its name, the facility whose access
// rules its reader applies ("Nessuna (ingresso generale)" or one of the
// gym's facilities; a facility no longer offered still shows, chosen, as
// "(non attiva)"), "Salva" (PATCH {"name", "facility_id"}, an empty text for
// no facility) and "Rimuovi dispositivo" after a confirmation. One request
// at a time: both buttons rest while a save or a removal runs. A save or a
// removal raises kioskDevicesRevisionProvider and closes the sheet with
// true; a refusal keeps the sheet and the edits and says "Errore: " and why.
//
//   const bool changed = co_await showKioskDeviceSheet(this, container, device, facilities);
//
// Opened from the turnstile card of the owner settings and from the
// facilities screen's reader list.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLineEdit;
class QVBoxLayout;
class AppActionButton;

class KioskDeviceSheetBody : public QWidget {
    Q_OBJECT
public:
    KioskDeviceSheetBody(core::ProviderContainer& container, QString deviceId, const QJsonObject& device,
                         const QList<QJsonObject>& facilities, std::function<void(bool)> close, QWidget* parent = nullptr);

    std::optional<QString> chosenFacility() const { return m_chosen; }
    const QList<QJsonObject>& picker() const { return _picker; }
    bool busy() const { return m_busy; }
    const QString& deviceId() const { return m_deviceId; }
    QLineEdit* nameInput() const { return _nameCtrl; }
    void choose(const std::optional<QString>& facilityId);

    QCoro::Task<void> _save();
    QCoro::Task<void> _remove();

private:
    QWidget* _pickerRow(const QString& name, const QString& label, const std::optional<QString>& facilityId);
    QWidget* _label(const QString& text);
    void fillPicker();
    void setBusy(bool busy);
    void _bumpRevision();
    QCoro::Task<bool> _confirmRemove();

    core::ProviderContainer& m_container;
    QString m_deviceId;
    std::function<void(bool)> m_close;
    QLineEdit* _nameCtrl = nullptr;
    std::optional<QString> m_chosen;
    QList<QJsonObject> _picker;
    bool m_busy = false;
    QPointer<QWidget> m_pickerBox;
    QPointer<AppActionButton> m_saveButton;
    QPointer<AppActionButton> m_removeButton;
};

// Answers true when the device was saved or removed, false otherwise (and at
// once, without a sheet, for a record without "id").
QCoro::Task<bool> showKioskDeviceSheet(QWidget* context, core::ProviderContainer& container, QJsonObject device,
                                       QList<QJsonObject> facilities);
