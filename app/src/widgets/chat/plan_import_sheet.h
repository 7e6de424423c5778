#pragma once
// A workout or a weekly split someone shared, in full, with a copy saved
// into one's own workouts (workout) or programmes (split) under a name and
// a cover of one's choice. Opened by the chat's plan card (a message id),
// by a community post's plan preview (a post id; a post id wins) and
// read-only by a trainer's showcase (a preview only, nothing saved).
//
// The preview is fetched again when an id is given; a preview the caller
// already holds shows at once and stays shown when the fetch fails. A save
// sends {"name" (when typed), "image_url" (empty without a cover)}; a refusal
// shows the backend's "detail" (else "Impossibile salvare") and keeps the
// sheet as it was.

#include <QJsonObject>
#include <QSet>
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
class QBoxLayout;
class QLineEdit;
class QVBoxLayout;

struct PlanImportArgs {
    bool canSave = false;
    QString type;  // "split", else a workout
    std::optional<QString> messageId;
    std::optional<QString> postId;
    std::optional<QJsonObject> seedDetail;
    std::optional<QString> seedName;
    // "Salva e modifica": gets the save answer after the sheet closed.
    std::function<void(const QJsonObject&)> onSavedGoEdit;
};

// True when the plan was saved.
QCoro::Task<bool> showPlanImportSheet(QWidget* context, core::ProviderContainer& container, PlanImportArgs args);

class PlanImportSheet : public QWidget {
    Q_OBJECT
public:
    PlanImportSheet(core::ProviderContainer& container, PlanImportArgs args, std::function<void(bool)> onClose,
                    QWidget* parent = nullptr);
    ~PlanImportSheet() override;

    bool isLoading() const { return m_loading; }
    bool isUnavailable() const { return m_unavailable; }
    bool isSaving() const { return m_saving; }
    std::optional<QJsonObject> detail() const { return m_detail; }
    std::optional<QString> coverUrl() const { return m_cover; }
    QLineEdit* nameField() const { return m_name; }
    AppActionButton* saveButton() const { return m_save; }
    AppActionButton* saveEditButton() const { return m_saveEdit; }
    PlanCoverPicker* coverPicker() const { return m_coverPicker; }
    const QSet<QString>& expandedDays() const { return m_expanded; }
    void toggleDay(const QString& key);
    // As wide as the window allows up to the sheet's width (its rows give way to a narrower one).
    QSize sizeHint() const override;
    // What the cover picker reports (a new URL, or none when removed).
    void setCover(std::optional<QString> url);
    QCoro::Task<void> save(bool goEdit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> fetch();
    void apply(const QJsonObject& detail);
    void rebuildBody();
    void refreshFooter();
    // The footer's buttons side by side, or stacked when the sheet is too narrow for them.
    void fitFooter();
    QWidget* exerciseTile(const QJsonObject& exercise, int number);
    QWidget* dayTile(const QJsonObject& day);

    core::ProviderContainer& m_container;
    PlanImportArgs m_args;
    std::function<void(bool)> m_onClose;
    bool m_split = false;
    std::optional<QJsonObject> m_detail;
    bool m_loading = true;
    bool m_unavailable = false;
    bool m_saving = false;
    bool m_goEdit = false;
    bool m_nameEdited = false;
    bool m_coverChosen = false;
    std::optional<QString> m_cover;
    QSet<QString> m_expanded;
    QLineEdit* m_name = nullptr;
    PlanCoverPicker* m_coverPicker = nullptr;
    QVBoxLayout* m_body = nullptr;
    AppActionButton* m_save = nullptr;
    AppActionButton* m_saveEdit = nullptr;
    QBoxLayout* m_footer = nullptr;
    std::shared_ptr<bool> m_alive;
};
