#pragma once
// The weight log: a body weight for today or for a day of the past year.
// The field starts from the weight the opener gives (70 kg without one),
// takes "," or "." as decimal mark and moves by the stepper (±0.1) and the
// four nudges (−1, −0.5, +0.5, +1; kept within 20..300). "Salva peso" sends
// the weight and stays open while the request runs: on success every weight
// view reloads and the dialog closes; a refusal keeps the value and the day
// and says why.

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class OverlayRoute;
class QLabel;
class QLineEdit;

// "05 / 03 / 2026".
QString logWeightShortDate(const QDate& day);
// "Giovedì 5 Marzo 2026" / "Thursday 5 March 2026".
QString logWeightLongDate(const QDate& day);

class LogWeightDialog : public QWidget {
    Q_OBJECT
public:
    LogWeightDialog(core::ProviderContainer& container, QWidget* opener, std::optional<double> currentWeight,
                    QWidget* parent = nullptr);
    void setRoute(OverlayRoute* route);

    QLineEdit* field() const { return m_field; }
    double picked() const { return m_picked; }
    QDate date() const { return m_date; }
    bool isSaving() const { return m_saving; }
    AppActionButton* saveButton() const { return m_save; }

    // The dialog's actions.
    void nudge(double step);
    // The weight to start from once it is known (the last one logged), unless
    // the person already changed the field.
    void proposeWeight(double kilograms);
    QCoro::Task<void> pickDate();
    QCoro::Task<void> save();
    // Sets the day as the picker would (tests).
    void setDate(const QDate& day);
    void close();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDate();
    core::ProviderContainer& m_container;
    QPointer<QWidget> m_opener;
    QPointer<OverlayRoute> m_route;
    QLineEdit* m_field;
    QLabel* m_longDate;
    QLabel* m_shortDate;
    AppActionButton* m_save;
    double m_picked;
    QDate m_date;
    bool m_saving = false;
    bool m_touched = false;
};

// The last weight of a weight history reply (its "data" rows), none without one.
std::optional<double> lastLoggedWeight(const QJsonObject& history);

// Shows the dialog over the window of `context`; ends when it closes.
// Without a weight it starts from the last one logged (the history read
// already, else as soon as it is read).
QCoro::Task<void> openLogWeightDialog(QWidget* context, core::ProviderContainer& container,
                                      std::optional<double> currentWeight);
// The same, as the shells, the home and the progress page open it.
QCoro::Task<void> showLogWeightDialog(QWidget* context, core::ProviderContainer& container,
                                      std::optional<double> currentWeight = std::nullopt);
