#pragma once
// The client's health profile on the nutritionist's record: a sheet with
// the body measurements, medical and dietary notes and lifestyle answers,
// filled from the record as last loaded and saved in one request. The
// form's values and the body it sends are plain functions; a height or a
// sleep time that does not read as a number stops the save and names the
// field (it is never sent as null over the stored value).

#include <QJsonObject>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

namespace health_profile {

// A drop-down: its record key, label and options (value, label), the empty
// value ("—") first.
struct Choice {
    const char* key;
    const char* label;
    QList<std::pair<QString, QString>> options;
};
const QList<Choice>& choices();
// The free inputs: record key and label; the two numbers are "height_cm" and "sleep_hours".
struct Input {
    const char* key;
    const char* label;
    bool number;
};
const QList<Input>& inputs();

// The form's values by record key: the inputs' texts and the drop-downs'
// values (a record value outside the options is kept as it is).
using Values = QHash<QString, QString>;
Values valuesFrom(const QJsonObject& record);
// The label a drop-down shows for a value ("—" for one outside its options).
QString shownLabel(const Choice& choice, const QString& value);

// The body for the client: "client_id" then the eleven keys, null for empty
// ones, numbers for the two number inputs; or the label of a number input
// whose text does not read (a comma is no decimal separator).
std::variant<QJsonObject, QString> bodyOf(const QString& clientId, const Values& values);

}  // namespace health_profile

class QPushButton;
class AppActionButton;

// The sheet's content. `onSave` gets the body to send; the sheet shows the
// refusal of a number itself.
class HealthProfileSheet : public QWidget {
    Q_OBJECT
public:
    HealthProfileSheet(const QJsonObject& record, QString clientId, QWidget* parent = nullptr);
    std::function<void(const QJsonObject& body)> onSave;
    std::function<void(const QString& message)> onRefused;
    const health_profile::Values& values() const { return m_values; }
    void setSaving(bool saving);
    void save();

private:
    QString m_clientId;
    health_profile::Values m_values;
    AppActionButton* m_save = nullptr;
};
