#pragma once
// "I miei pasti": the client's own meals with trusted macros for one
// portion, kept on the backend, listed with their macros and portion, and
// the form that creates or edits one ("Nuovo pasto" / "Modifica pasto").
// A row's menu ("Modifica", "Elimina") edits or deletes it at once. After a
// save or a delete the food search's cache of custom meals is emptied, so
// the next search finds the change. A failed save keeps the form open with
// "Salvataggio non riuscito"; a failed delete keeps the meal with
// "Eliminazione non riuscita"; a name left empty is marked "Inserisci un
// nome".

#include "widgets/diet/meal_sheet_kit.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class MyCustomMealsSheet : public QWidget {
    Q_OBJECT
public:
    explicit MyCustomMealsSheet(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~MyCustomMealsSheet() override;

    bool isLoading() const { return m_loading; }
    const QList<QJsonObject>& meals() const { return m_meals; }

    QCoro::Task<void> _reload();
    QCoro::Task<void> _openForm(std::optional<QJsonObject> meal);
    QCoro::Task<void> _rowMenu(QWidget* row, QJsonObject meal);
    QCoro::Task<void> _delete(QJsonObject meal);

private:
    void redraw();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    QList<QJsonObject> m_meals;
    bool m_loading = true;
    QVBoxLayout* m_list = nullptr;
};

class CustomMealFormSheet : public QWidget {
    Q_OBJECT
public:
    CustomMealFormSheet(core::ProviderContainer& container, std::optional<QJsonObject> meal, QWidget* parent = nullptr);
    ~CustomMealFormSheet() override;

    bool isSaving() const { return m_saving; }
    QCoro::Task<void> _save();

private:
    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    std::optional<QJsonObject> m_meal;
    meal_sheet::MealFormFields m_fields;
    QLineEdit* m_serving = nullptr;
    meal_sheet::MealFormButtons m_buttons;
    bool m_saving = false;
};

// Opens the list sheet; completes when it closes.
QCoro::Task<void> showMyCustomMealsSheet(QWidget* context, core::ProviderContainer& container);
