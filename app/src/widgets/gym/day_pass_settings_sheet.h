#pragma once
// The owner's day-pass settings and the legal notes about day passes, as
// two sheets opened from the day mode of the enrolment wizard: the entry
// types with their prices (sent as typed, a decimal comma kept), the VAT
// rate (automatic or one of the offered rates), the daily waiver's state
// with the way into its editor, the legal notes and the owner's
// acknowledgement. The settings sheet answers the configuration as the
// backend saved it; staff get the notes alone.
//
//   if (const auto saved = co_await showDayPassSettingsSheet(this, container, config)) apply(*saved);

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/overlay_route.h"

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QLineEdit;
class QVBoxLayout;

namespace day_pass_settings {

// An absent price: ""; a whole number: its digits ("10"); else two decimals with a comma ("10,50").
QString _priceText(std::optional<double> price);

struct OptionRow {
    std::optional<QString> id;  // none for a type added in the sheet
    QString name;
    QString price;  // as typed
};
inline constexpr int maxRows = 8;

// The rows a configuration opens with ("Ingresso giornaliero" without a price when it has none).
QList<OptionRow> initialRows(const QJsonObject& config);
// The offered rates (0, 4, 5, 10, 22 when the configuration names none).
QList<int> ivaChoices(const QJsonObject& config);
// The chosen rate as stored; none: automatic.
std::optional<int> storedRate(const QJsonObject& config);
// "Automatica", with " · 22%" when the configuration tells the automatic rate.
QString autoChipLabel(const QJsonObject& config);
// The waiver section's paragraph.
QString waiverParagraph(const QJsonObject& config);
bool hasOwnWaiver(const QJsonObject& config);
// The body of a save; none when a row has no name.
std::optional<QJsonObject> saveBody(const QList<OptionRow>& rows, std::optional<int> rate, bool legalAck);

}  // namespace day_pass_settings

// The read-only legal notes of a configuration (empty without notes, label and disclaimer).
class DayPassLegalNotes : public QWidget {
    Q_OBJECT
public:
    explicit DayPassLegalNotes(const QJsonObject& config, QWidget* parent = nullptr);
};

class DayPassSettingsSheet : public QWidget {
    Q_OBJECT
public:
    DayPassSettingsSheet(core::ProviderContainer& container, QJsonObject config, QWidget* parent = nullptr);

    void setRoute(DialogRoute<QJsonObject> route) { m_route = route; }
    QList<day_pass_settings::OptionRow> rows() const;
    std::optional<int> chosenRate() const { return m_rate; }
    bool legalAck() const { return m_ack; }
    bool saving() const { return m_saving; }

    void addRow();
    void removeRow(int index);
    void chooseRate(std::optional<int> rate);
    void setLegalAck(bool on);
    QCoro::Task<void> _save();

private:
    struct RowFields {
        std::optional<QString> id;
        QLineEdit* name;
        QLineEdit* price;
    };
    void rebuildRows();
    void rebuildChips();
    void rebuildAck();
    QWidget* _section(const QString& title, const QString& text);

    core::ProviderContainer& m_container;
    QJsonObject m_config;
    QList<RowFields> m_rows;
    std::optional<int> m_rate;
    bool m_ack = false;
    bool m_saving = false;
    DialogRoute<QJsonObject> m_route;
    QVBoxLayout* m_rowsColumn = nullptr;
    AppActionButton* m_addRow = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_ackBox = nullptr;
    AppActionButton* m_saveButton = nullptr;

    friend QCoro::Task<std::optional<QJsonObject>> showDayPassSettingsSheet(QWidget*, core::ProviderContainer&, QJsonObject);
};

QCoro::Task<std::optional<QJsonObject>> showDayPassSettingsSheet(QWidget* context, core::ProviderContainer& container,
                                                                 QJsonObject config);
QCoro::Task<void> showDayPassLegalNotes(QWidget* context, QJsonObject config);
