#pragma once
// The personal-data editor of the client record: the owner or the desk
// corrects a client's birth, gender, citizenship, residence and identity
// document. Only the values that changed are sent, in one PATCH; every
// field may stay empty. The sheet answers true after a save (the record
// then reloads), false for "Annulla", the close button or nothing changed.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class CountryAutocompleteField;
class GenderSegment;
class IdentityTextField;
class PrimaryButton;
class SecondaryButton;

class AnagraficaEditSheet : public QWidget {
    Q_OBJECT
public:
    AnagraficaEditSheet(core::ProviderContainer& container, QString clientId, const QJsonObject& anagrafica,
                        const QJsonObject& document, std::function<void(bool)> close, QWidget* parent = nullptr);

    bool saving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QString> gender() const { return m_gender; }
    // The changed keys with their current values.
    QJsonObject _buildPayload() const;
    // Opens the date picker for a date field (first and last selectable days).
    QCoro::Task<void> _pickDate(IdentityTextField* field, QDate first, QDate last);
    QCoro::Task<void> _save();
    void tapGender(const QString& value);
    IdentityTextField* textField(const QString& key) const { return m_fields.value(key); }
    CountryAutocompleteField* countryField(const QString& key) const { return m_countries.value(key); }
    void setSelection(const QString& key, std::optional<QString> value);

private:
    QHash<QString, QString> currentValues() const;
    void refresh();

    core::ProviderContainer& m_container;
    QString m_clientId;
    std::function<void(bool)> m_close;
    QHash<QString, QString> m_initial;
    QHash<QString, IdentityTextField*> m_fields;
    QHash<QString, CountryAutocompleteField*> m_countries;
    std::optional<QString> m_gender;
    QHash<QString, std::optional<QString>> m_selections;  // province_of_birth, province, id_document_type
    GenderSegment* m_male = nullptr;
    GenderSegment* m_female = nullptr;
    bool m_saving = false;
    std::optional<QString> m_error;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_closeButton = nullptr;
    SecondaryButton* m_cancel = nullptr;
    PrimaryButton* m_save = nullptr;
};

// Opens the editor over the record; true after a save.
QCoro::Task<bool> showAnagraficaEditSheet(QWidget* context, core::ProviderContainer& container, QString clientId,
                                          QJsonObject anagrafica, QJsonObject document);
