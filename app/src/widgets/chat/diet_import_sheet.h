#pragma once
// Taking over a diet someone shared, two ways:
//  - the import sheet shows it read-only (targets, week, meals) and, when
//    allowed, saves it among one's saved plans under a name and a cover
//    ("Salva nei miei piani");
//  - the copy makes it the reader's week: the daily targets become the
//    diet's, and its main meals are added to the weekly plan. With meals
//    already planned the reader picks "replace", "only missing" or
//    "append"; with none, a plain confirmation.
//
// The copy never leaves a week emptier than it found it: when the plan
// cannot be read it stops and says so, and "replace" adds every shared meal
// first and deletes the old ones only once all of them were added (a failed
// addition takes the new ones out again and keeps the old week).

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class PlanCoverPicker;
class QLineEdit;
class QVBoxLayout;

// True when the diet was saved (a post id wins over a message id).
QCoro::Task<bool> showDietImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave,
                                      std::optional<QString> messageId, std::optional<QString> postId);

enum class DietCopyMode { replace, skip, append };

struct DietCopyOutcome {
    bool ran = false;  // false: nothing asked or done (or cancelled, or stopped before any change)
    int added = 0;
    int skipped = 0;
    int failed = 0;
    bool rolledBack = false;  // "replace": an addition failed, the old week stays
    // "replace" rolled back: copied meals that stayed (no id in the answer, or their removal failed).
    int copiesLeft = 0;
    // "replace" done: old meals that stayed (no id, or their removal failed).
    int oldLeft = 0;
    // "replace" rolled back: the new daily targets stayed (the ones before
    // were not known, or putting them back failed), at this many kcal.
    std::optional<int> targetsLeftAt;
};

// What the toast says of a copy: an untouched week only when it is one.
QString dietCopyOutcomeText(const DietCopyOutcome& outcome);

// The copy of a shared diet preview into the signed-in user's week; onBusy
// reports the span from the user's answer to the end.
QCoro::Task<DietCopyOutcome> copyDietIntoPlan(QWidget* context, core::ProviderContainer& container, QJsonObject preview,
                                              std::function<void(bool)> onBusy);

class DietImportSheet : public QWidget {
    Q_OBJECT
public:
    DietImportSheet(core::ProviderContainer& container, bool canSave, std::optional<QString> messageId,
                    std::optional<QString> postId, std::function<void(bool)> onClose, QWidget* parent = nullptr);
    ~DietImportSheet() override;

    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isSaving() const { return m_saving; }
    std::optional<QJsonObject> preview() const { return m_preview; }
    QLineEdit* nameField() const { return m_name; }
    AppActionButton* saveButton() const { return m_save; }
    PlanCoverPicker* coverPicker() const { return m_coverPicker; }
    void setCover(std::optional<QString> url);
    QCoro::Task<void> save();

private:
    QCoro::Task<void> load();
    void rebuild();

    core::ProviderContainer& m_container;
    bool m_canSave;
    std::optional<QString> m_messageId;
    std::optional<QString> m_postId;
    std::function<void(bool)> m_onClose;
    std::optional<QJsonObject> m_preview;
    std::optional<QString> m_cover;
    bool m_loading = true;
    bool m_failed = false;
    bool m_saving = false;
    bool m_nameSeeded = false;
    QString m_nameText;
    QLineEdit* m_name = nullptr;
    PlanCoverPicker* m_coverPicker = nullptr;
    AppActionButton* m_save = nullptr;
    QVBoxLayout* m_body = nullptr;
    std::shared_ptr<bool> m_alive;
};
