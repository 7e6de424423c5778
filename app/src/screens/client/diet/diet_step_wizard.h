#pragma once
// The frame of the diet's step wizards (the onboarding and the preferences
// wizard): on windows of 1024 px or less a drag handle on top, the caption
// "Passaggio {n} di {t}" over the step's title with the close button, the
// step bar, the step's content in a scrolling area and the wizard footer
// (forward button, "Indietro" from the second step, a spinner while it
// saves). A step is built when it is shown; the wizard calls refresh() after
// every answer so that the footer and the step's live texts follow it.
//
// The close button closes without a result; a successful save closes with
// true (finishWith).

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace core {
class ProviderContainer;
}
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The pieces the diet wizards' steps are made of.
namespace diet_wizard_kit {
// A field's caption (13 px, semibold, secondary).
QLabel* caption(const QString& text);
// A step's text (14 px, secondary, wrapping).
QLabel* lead(const QString& text);
// A section title in capitals, letter-spaced.
QLabel* sectionLabel(const QString& text);
// A full-width card with a ring (ticked when chosen), the label and the
// description under it; the chosen card is tinted and bordered in the accent.
QWidget* radioCard(const QString& label, const QString& description, bool selected, std::function<void()> onTap);
// A pill with its text (and a tick or plus icon when `icon`); tinted when chosen.
QWidget* chip(const QString& label, bool selected, std::function<void()> onTap, bool icon);
// A row with the label at the left (muted) and the value at the right (bold).
QWidget* recapRow(const QString& label, const QString& value);
// A faint italic note.
QLabel* note(const QString& text);
// A text that runs its action when clicked (accent, or faint and inert without an action).
QWidget* link(const QString& text, std::function<void()> onTap, double size = 13);
// A small reason under a field (danger colour), hidden while empty.
QLabel* reason();
void setReason(QLabel* label, const std::optional<QString>& text);
}  // namespace diet_wizard_kit

class DietStepWizard : public QWidget {
public:
    DietStepWizard(core::ProviderContainer& container, int steps, const QString& objectName, QWidget* parent = nullptr);
    ~DietStepWizard() override;

    int step() const { return m_step; }
    int stepCount() const { return m_steps; }
    bool isSaving() const { return m_saving; }
    // The forward and back buttons' actions.
    void goNext();
    void goBack();

protected:
    virtual QString stepTitle(int step) const = 0;
    virtual QWidget* buildStep(int step) = 0;
    virtual QString nextLabel(int step) const = 0;
    virtual bool canGoNext(int step) const = 0;
    // The last step's forward action.
    virtual void finish() = 0;
    // After a rebuild or refresh: the step's own live texts.
    virtual void refreshStep() {}

    // Builds the whole frame for the current step (the first time, and when the step changes).
    void rebuild();
    // The footer and the step's live texts, without rebuilding the step.
    void refresh();
    void setSaving(bool saving);
    void finishWith(bool saved);

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;

private:
    void placeFooter();

    int m_steps;
    int m_step = 0;
    int m_shownStep = -1;
    bool m_saving = false;
    QVBoxLayout* m_frame = nullptr;
    QWidget* m_shown = nullptr;
    QVBoxLayout* m_footerSlot = nullptr;
    QWidget* m_footer = nullptr;
};
