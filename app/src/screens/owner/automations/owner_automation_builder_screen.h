#pragma once
// The owner's automation builder ("OwnerAutomationBuilderScreen"): a full
// page that edits one automated client message in three steps, the trigger
// (a ready recipe or one of ten triggers), the conditions (name and
// threshold) and the message (text with template tokens tapped or dragged
// in, an optional offer, channels, send hour, enable switch and save). It
// pops with true after a saved create or update, with nothing otherwise.
//
// Opened from the dashboard's automation zone (new, with or without the
// guided tour, or on a record) and by the AI coach (a proposed record with
// no "id"). The page's values: "automation" (the record, a map) and "tour".
//
// The state and its rules live in models/automation_builder.h; this page
// draws the current step from it and keeps the name and message fields
// across redraws (so the caret and the typing survive).

#include "models/automation_builder.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class InScreenSpotlight;
class QLineEdit;
class QMimeData;
class QScrollArea;
class QVBoxLayout;
class AutomationMessageField;

namespace automation_builder_keys {
inline const QString recipes = QStringLiteral("auto-builder-recipes");
inline const QString triggers = QStringLiteral("auto-builder-triggers");
inline const QString steps = QStringLiteral("auto-builder-steps");
inline const QString summary = QStringLiteral("auto-builder-summary");
inline const QString continueButton = QStringLiteral("auto-builder-continue");
inline const QString variables = QStringLiteral("auto-builder-variables");
inline const QString enable = QStringLiteral("auto-builder-enable");
inline const QString save = QStringLiteral("auto-builder-save");
}  // namespace automation_builder_keys

class OwnerAutomationBuilderScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTourStops = 7;
    // The MIME type of a dragged variable chip (its text is the token too).
    static inline const QString kTokenMime = QStringLiteral("application/x-movara-token");

    OwnerAutomationBuilderScreen(core::ProviderContainer& container, std::optional<QJsonObject> initial, bool startTour,
                                 QWidget* parent = nullptr);
    ~OwnerAutomationBuilderScreen() override;

    const automations::BuilderState& state() const { return m_s; }
    bool isEdit() const { return m_initial && m_initial->contains(QStringLiteral("id")) && !m_initial->value(QStringLiteral("id")).isNull(); }
    bool saving() const { return m_saving; }
    bool dragOver() const { return m_dragOver; }
    int tourStep() const { return m_tourStep; }
    const QList<QJsonObject>& offers() const { return m_offers; }
    // The offers of the offer choice: active ones, in list order.
    QList<QJsonObject> activeOffers() const;

    void _selectTrigger(const automations::TriggerDef& trigger);
    void _selectRecipe(const automations::Recipe& recipe);
    void _goToStep(int step);
    void back();
    void setThreshold(int value);
    void toggleChannel(const QString& key);
    void setLinkedOffer(std::optional<QString> offerId);
    void setEnabled(bool enabled);
    // The send-time switch: on opens the time picker at 10:00, off clears it.
    QCoro::Task<void> toggleSendHour();
    QCoro::Task<void> changeSendHour();
    void _insertVariable(const QString& token);
    QCoro::Task<void> _save();
    void _advanceAutoTour();
    void _finishAutoTour();

    // The drag payload of a variable chip.
    static QMimeData* tokenMime(const QString& token);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class AutomationMessageField;
    void rebuild();
    void syncTourToStep();
    void updateTour();
    QWidget* buildHeader();
    QWidget* buildStepIndicator();
    QWidget* buildStep0();
    QWidget* buildStep1();
    QWidget* buildStep2();
    QWidget* buildFlowPreview();
    QWidget* buildVariableChip(const QString& token);
    QWidget* buildDeliveryToggle(const QString& key, const QString& title, const QString& line);
    QWidget* buildSendHourPicker();
    QWidget* buildEnableCard();
    QWidget* buildSaveBar();
    QWidget* twoColumnAdaptive(const QList<QWidget*>& cards);
    QColor accent() const;
    void dropToken(const QMimeData* mime);
    void setDragOver(bool over);
    QCoro::Task<void> loadOffers();

    core::ProviderContainer& m_container;
    std::optional<QJsonObject> m_initial;
    bool m_startTour = false;
    automations::BuilderState m_s;
    bool m_saving = false;
    bool m_dragOver = false;
    QList<QJsonObject> m_offers;
    int m_tourStep = -1;
    // The caret of the message field (its selection's base); none until the
    // owner placed it or a token was inserted.
    std::optional<int> m_caret;

    QVBoxLayout* m_column = nullptr;
    QPointer<QLineEdit> m_nameField;
    QPointer<AutomationMessageField> m_messageField;
    QPointer<QScrollArea> m_scroll;
    QPointer<InScreenSpotlight> m_spotlight;
    bool m_wide = false;
};
