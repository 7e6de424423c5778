#pragma once
// "Pasto scansionato": the result of a meal photo or a product barcode,
// checked and corrected before it is logged for today. The client sees the
// engine ("Analizzato via …"), how sure it is, the foods recognised, and
// edits the name, the meal slot (preselected by the time of day), the
// portion (the numbers follow it from the per-100 g values, else from the
// grams the numbers refer to) and the four numbers. "Registra" logs the meal
// through DietNotifier and closes at once with true; a log that fails says
// "Pasto non salvato. Riprova." afterwards. A name left empty is marked
// "Inserisci un nome" and nothing else changes.
//
// Inputs (the values the diet tab hands over): "name", "calories",
// "protein", "carbs", "fat" (whole numbers), "confidence", "source",
// "items" (list of maps), "per_100g" (map), "portion" (text).

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class AppDropdown;
class QLabel;
class QLineEdit;

class ScanResultDialog : public QWidget {
    Q_OBJECT
public:
    ScanResultDialog(core::ProviderContainer& container, const QVariantMap& values, QWidget* parent = nullptr);

    // The hour a slot is usually eaten (13 for any other key).
    static double canonicalHour(const QString& key);
    // The slot nearest to the time of day (hours); ties go to the earlier slot of the list.
    static QString slotForTime(const QStringList& keys, double hours);
    static QString sourceLabel(const QString& source);

    double baseGrams() const { return m_baseGrams; }
    bool canRecalc() const { return m_per100 || m_baseGrams > 0; }
    QString selectedType() const { return m_type; }
    QStringList slotKeys() const;

    void _recalcFromPortion();
    QCoro::Task<void> _submit();

private:
    core::ProviderContainer& m_container;
    QList<std::pair<QString, QString>> m_slots;
    QString m_type;
    int m_baseCals = 0, m_basePro = 0, m_baseCarbs = 0, m_baseFat = 0;
    double m_baseGrams = 0;
    std::optional<QJsonObject> m_per100;
    QJsonArray m_items;
    bool m_submitting = false;
    bool m_itemsExpanded = false;
    QLineEdit* m_nameC = nullptr;
    QLabel* m_nameMissing = nullptr;
    QLineEdit* m_calsC = nullptr;
    QLineEdit* m_proC = nullptr;
    QLineEdit* m_carbsC = nullptr;
    QLineEdit* m_fatC = nullptr;
    QLineEdit* m_portionC = nullptr;
    AppActionButton* m_register = nullptr;
};
