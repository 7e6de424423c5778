#pragma once
// The client's collection of saved diet plans, in a sheet: the plans
// (filtered by a folder), the folders themselves (create; rename and delete
// from a chip's menu, a long press or a right click), saving the current
// diet as a new plan, and each plan's detail sheet. The sheet asks the
// backend directly every time it opens and keeps nothing once closed.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class ClientService;
class PlanCoverPicker;
class QBoxLayout;
class QLineEdit;

// Opens the sheet; ends when it closes.
QCoro::Task<void> showSavedDietsSheet(QWidget* context, core::ProviderContainer& container);

// The drag bar on top of the saved plans' sheets: 36 × 4, ink at 24 %.
QWidget* savedDietsGrabber();

class SavedDietsList : public QWidget {
    Q_OBJECT
public:
    explicit SavedDietsList(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~SavedDietsList() override;
    // Tall: a centred sheet takes what the window allows (at most 85 %).
    QSize sizeHint() const override;

    bool isLoading() const { return m_loading; }
    // The plans the list shows now (after the folder filter).
    QList<QJsonObject> shownPlans() const;
    const QList<QJsonObject>& folders() const { return m_folders; }
    std::optional<QString> selectedFolder() const { return m_selected; }
    // The chip of a folder ("" for "Tutte").
    QWidget* folderChip(const QString& folderId) const;

    void selectFolder(std::optional<QString> folderId);
    QCoro::Task<void> reload();
    QCoro::Task<void> loadFolders();
    QCoro::Task<void> refresh();
    QCoro::Task<void> createFolder();
    QCoro::Task<void> folderMenu(QString folderId);
    QCoro::Task<void> saveCurrent();
    QCoro::Task<void> openDetail(QString id);

    // A plan card's line: "1850 kcal · 7 giorni · 35 alimenti".
    static QString cardLine(const QJsonObject& plan);
    // The folder name prompt: the trimmed name, none when cancelled or blank.
    static QCoro::Task<std::optional<QString>> promptFolderName(QWidget* context, std::optional<QString> initial);

private:
    void rebuildChips();
    void rebuildList();

    core::ProviderContainer& m_container;
    std::shared_ptr<ClientService> m_service;
    std::shared_ptr<bool> m_alive;
    quint64 m_generation = 0;
    bool m_loading = true;
    QList<QJsonObject> m_plans;
    QList<QJsonObject> m_folders;
    std::optional<QString> m_selected;
    QBoxLayout* m_chips;
    QBoxLayout* m_list;
};

// "Salva come piano": a cover and a name for a snapshot of the current diet.
class SaveCurrentDietSheet : public QWidget {
    Q_OBJECT
public:
    explicit SaveCurrentDietSheet(std::shared_ptr<ClientService> service, QWidget* parent = nullptr);
    ~SaveCurrentDietSheet() override;
    QLineEdit* nameField() const { return m_name; }
    PlanCoverPicker* coverPicker() const { return m_cover; }
    std::optional<QString> coverUrl() const { return m_coverUrl; }
    bool isSaving() const { return m_saving; }
    // Posts the snapshot; closes the sheet with true when it was made.
    QCoro::Task<void> save();

private:
    std::shared_ptr<ClientService> m_service;
    std::shared_ptr<bool> m_alive;
    QLineEdit* m_name;
    PlanCoverPicker* m_cover;
    AppActionButton* m_button;
    std::optional<QString> m_coverUrl;
    bool m_saving = false;
};
