#pragma once
// "Inserisci i tuoi target": the client types the daily calories and the
// grams of protein, carbohydrates and fat by hand. All four must be whole
// numbers (blanks around allowed) and the calories between 500 and 10000;
// then POST "/api/client/diet/self-assign" and the sheet closes with true.
// A refusal keeps the values and shows the backend's "detail" (or "Errore
// nel salvataggio"). It starts empty every time; the subtitle says whether
// the client's nutritionist will be told.

#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QLineEdit;

class ManualTargetsSheet : public QWidget {
public:
    ManualTargetsSheet(core::ProviderContainer& container, bool hasNutritionist, QWidget* parent = nullptr);
    ~ManualTargetsSheet() override;

    bool isSaving() const { return m_saving; }
    QCoro::Task<void> _save();

private:
    QWidget* field(QLineEdit*& edit, const QString& objectName, const QString& label, const QString& unit);
    void setSaving(bool saving);

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    QLineEdit* m_kcalCtrl = nullptr;
    QLineEdit* m_proCtrl = nullptr;
    QLineEdit* m_carbCtrl = nullptr;
    QLineEdit* m_fatCtrl = nullptr;
    AppActionButton* m_save = nullptr;
    bool m_saving = false;
};
