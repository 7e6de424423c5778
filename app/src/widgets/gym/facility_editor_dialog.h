#pragma once
// The dialog in which an owner creates or edits a facility (a room, pool,
// court: any bookable space). "La struttura": photo, name, slot length,
// price per slot and capacity; "Chi entra": the plans that include it for
// free and the access switches. A new facility is filed under an activity
// type of the same name (an existing one reused regardless of case, else
// created, and deleted again when the save then fails). The photo goes up
// after the record, as picked, and only once the record is saved. While a
// save runs the dialog cannot be closed.
//
//   if (co_await showFacilityEditor(this, container, facility)) reloadFacilities();

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/overlay_route.h"

namespace core {
class ProviderContainer;
}
class AppActionButton;
class AppSwitch;
class ChoiceChipFlow;
class ChoiceChipModel;
class OwnerService;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace facility_editor {

// The editable values, as typed.
struct Form {
    QString name;
    QString duration = QStringLiteral("60");
    QString price;
    QString capacity;
    bool requiresBooking = false;
    bool planRestricted = false;
    bool linkedCorsi = false;
    QStringList plans;  // selected plan ids, in the order they were chosen
};

// The form of a stored facility (none: a new one).
Form formOf(const std::optional<QJsonObject>& record);
// A plan chip's text: the name ("Piano" without one) and, above 0, " · " and the whole euros ("50 €").
QString planChipLabel(const QJsonObject& plan);
// The first refusal of the form, as shown under it; none when it can be saved.
std::optional<QString> validationError(const Form& form);
// The body of a checked form (without "activity_type_id").
QJsonObject saveBody(const Form& form);
// The text under the form for a failed save.
QString errText(std::exception_ptr error);

// The activity type of a new facility's name: its id and whether this call created it.
struct Category {
    QString id;
    bool created = false;
};
QCoro::Task<Category> categoryFor(OwnerService& service, QString name);

inline constexpr int sideBySideWidth = 640;  // logical px of content from which the halves stand side by side

}  // namespace facility_editor

// The dialog's content and state.
class FacilityEditor : public QWidget {
    Q_OBJECT
public:
    FacilityEditor(core::ProviderContainer& container, std::optional<QJsonObject> facility, QList<QJsonObject> plans,
                   QWidget* parent = nullptr);
    ~FacilityEditor() override;

    void setRoute(DialogRoute<bool> route) { m_route = route; }
    void setActions(AppActionButton* cancel, AppActionButton* primary);
    bool _isEdit() const { return m_record.has_value(); }
    facility_editor::Form form() const;
    bool saving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    bool sideBySide() const;
    bool hasPickedPhoto() const { return !m_pickedBytes.isEmpty(); }

    QCoro::Task<void> _save();
    void _pickImage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _identityColumn();
    QWidget* _accessColumn();
    QWidget* _photoRow();
    QWidget* _switchRow(const QString& title, const QString& line, AppSwitch* toggle);
    void togglePlan(int row);
    void refreshPhoto();
    void showError(std::optional<QString> text);
    void setSaving(bool saving);
    void placeHalves();

    core::ProviderContainer& m_container;
    std::optional<QJsonObject> m_record;
    QList<QJsonObject> m_planList;
    QStringList m_plans;
    QString m_imageUrl;
    QByteArray m_pickedBytes;
    QString m_pickedName;
    std::optional<QString> m_error;
    bool m_saving = false;
    DialogRoute<bool> m_route;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_duration = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_capacity = nullptr;
    AppSwitch* m_requiresBooking = nullptr;
    AppSwitch* m_planRestricted = nullptr;
    AppSwitch* m_linkedCorsi = nullptr;
    QBoxLayout* m_halves = nullptr;
    QWidget* m_identity = nullptr;
    QWidget* m_access = nullptr;
    QWidget* m_verticalRule = nullptr;
    QWidget* m_horizontalRule = nullptr;
    ChoiceChipModel* m_planModel = nullptr;
    ChoiceChipFlow* m_planChips = nullptr;
    QVBoxLayout* m_thumbHolder = nullptr;
    AppActionButton* m_pickButton = nullptr;
    QLabel* m_errorLabel = nullptr;
    AppActionButton* m_cancel = nullptr;
    AppActionButton* m_primary = nullptr;
};

// Opens the editor for `facility`, or for a new facility without one, once
// the gym's plans were read (a failure leaves them out). True exactly when
// it saved; false when the context went away while the plans loaded.
QCoro::Task<bool> showFacilityEditor(QWidget* context, core::ProviderContainer& container,
                                     std::optional<QJsonObject> facility = std::nullopt);
