#pragma once
// The import's row picker ("Importa clienti"): every person of the backend's
// preview with search, filter chips and the AI filter ("Veyla"), the chosen
// people beside them (or in a second tab on a narrow window), the switch
// that completes people already in the app, and "Importa {n}", which first
// runs the plans step when the chosen people carry plans of the file.
// Answers a ClientImportSelection, or nothing when the user leaves.
//
// The lists are model/view: a keystroke recomputes the rows shown (the row
// test of models/client_import) and resets the models, nothing more.

#include "models/client_import.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class AppModuleBar;
class AppSwitch;
class QLabel;
class QLineEdit;
class QListView;
class ImportRowsModel;

struct ClientImportSelection {
    QList<int> fileRows;  // ascending
    int count = 0;
    bool updateExisting = true;
    std::optional<QJsonObject> planMap;
};

class ClientImportPicker : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<ClientImportSelection>)>;
    ClientImportPicker(core::ProviderContainer& container, const QJsonObject& preview, Done done, QWidget* parent = nullptr);
    ~ClientImportPicker() override;

    const client_import::ImportPreview& preview() const { return m_preview; }
    const QSet<int>& selected() const { return m_selected; }  // positions in preview().rows
    const QList<int>& visible() const { return m_visible; }
    const client_import::Filters& filters() const { return m_filters; }
    const std::optional<QString>& aiLabel() const { return m_aiLabel; }
    bool aiBusy() const { return m_aiBusy; }
    bool completeExisting() const { return m_completeExisting; }
    QString subtitle() const;

    // What the search box, a chip's menu, the select button, a row tap,
    // "Svuota", the AI chip's delete and the switch do.
    void setQuery(const QString& query);
    void setFilter(const QString& key, const QVariant& value);  // invalid: "Tutti"
    void selectVisible();
    void toggle(int position);  // a position in preview().rows; one not choosable stays off
    void clearChoice();
    void clearAiFilter();
    void setCompleteExisting(bool on);
    // The AI filter's answer for a sentence (an unusable one changes nothing).
    void applyAiAnswer(const QJsonObject& response, const QString& sentence);
    QCoro::Task<void> askVeyla(QString sentence);
    QCoro::Task<void> openVeylaSheet();
    QCoro::Task<void> confirm();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void finish(std::optional<ClientImportSelection> selection);
    void refresh();
    void rebuildChips();
    void rebuildFooter();
    QWidget* buildFilePane();
    QWidget* buildChosenPane();

    core::ProviderContainer& m_container;
    client_import::ImportPreview m_preview;
    Done m_done;
    QSet<int> m_selected;
    QList<int> m_visible;
    QString m_query;
    client_import::Filters m_filters;
    std::optional<QString> m_aiLabel;
    bool m_aiBusy = false;
    bool m_completeExisting = true;
    bool m_wide = true;
    int m_tab = 0;

    AppModuleBar* m_bar = nullptr;
    QLineEdit* m_search = nullptr;
    AppActionButton* m_veyla = nullptr;
    QWidget* m_chips = nullptr;
    AppActionButton* m_selectShown = nullptr;
    QListView* m_fileList = nullptr;
    QLabel* m_fileEmpty = nullptr;
    ImportRowsModel* m_fileModel = nullptr;
    QListView* m_chosenList = nullptr;
    ImportRowsModel* m_chosenModel = nullptr;
    QLabel* m_chosenTitle = nullptr;
    QLabel* m_chosenEmpty = nullptr;
    AppActionButton* m_clear = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_tabs = nullptr;
    QWidget* m_footerLeft = nullptr;
    AppActionButton* m_import = nullptr;
};

QCoro::Task<std::optional<ClientImportSelection>> showClientImportPicker(QWidget* context, core::ProviderContainer& container,
                                                                         QJsonObject preview);
