#pragma once
// The card of one action the AI coach proposes, under the reply that
// carried it: the kind's icon and title, what will happen in the gym's
// terms (the message and its recipients, a workout's exercises, a post as
// the feed will show it, an offer or an automation as they will be
// created, a banner draft with its generated picture, the rows of a lesson
// change) and, while the action is pending, its buttons: the confirm button
// with the kind's label, "Modifica" (automations only) and "Annulla". A
// done, dismissed or expired action shows a one-line verdict instead.
//
// An offer or an automation is drawn from the payload that confirming
// sends ("offer_data", "template_data"), not from the coach's description
// of it, and a bulk message shows the recipients that will get it (at most
// the first 20) and counts them on its button.

#include "models/coach_message.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class CoachTextView;

namespace coach_cards {
// A date text as "7 mar 2025" (characters 1-4, 6-7 and 9-10 read as year,
// month and day); none gives "", shorter than 10 characters or unreadable
// comes back unchanged.
QString fmtDate(const std::optional<QString>& text);
// The amount as the program writes a price ("5,00 €"); none gives "".
QString euro(const std::optional<double>& amount);
// What a discount takes off: a price for "fixed" ("5,00 €"), else a
// percentage with the language's decimal separator ("12,5%").
QString discountAmount(const QString& type, double value);
// The recipients a bulk message reaches.
inline constexpr int kBulkLimit = 20;
}  // namespace coach_cards

struct CoachActionCardArgs {
    CoachAction action;
    QString state;                  // "pending" when the message has none for it
    std::function<void()> onConfirm;
    std::function<void()> onDismiss;
    std::function<void()> onEdit;   // automations only
    std::optional<QString> author;  // the signed-in user's username
    // The signed-in role may run the action (else no buttons, a note instead).
    bool allowed = true;
    // The banner body's picture: the container gives the REST client; a
    // change of the action's own object is saved with persist.
    core::ProviderContainer* container = nullptr;
    std::function<void()> persist;
};

class CoachActionCard : public QWidget {
    Q_OBJECT
public:
    explicit CoachActionCard(CoachActionCardArgs args, QWidget* parent = nullptr);

    QString title() const;
    QString confirmLabel() const { return m_confirmLabel; }
    // The confirm button, none unless pending.
    AppActionButton* confirmButton() const { return m_confirm; }
    AppActionButton* editButton() const { return m_edit; }
    AppActionButton* dismissButton() const { return m_dismiss; }
    // The verdict line of a finished or queued action ("Fatto", "In coda",
    // "Annullato", …), else none.
    CoachTextView* verdict() const { return m_verdict; }
    // Every text the card shows, in order (for tests and copying).
    QStringList texts() const;
    const CoachAction& action() const { return m_args.action; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CoachActionCardArgs m_args;
    CoachTextView* m_title = nullptr;
    QString m_confirmLabel;
    AppActionButton* m_confirm = nullptr;
    AppActionButton* m_edit = nullptr;
    AppActionButton* m_dismiss = nullptr;
    CoachTextView* m_verdict = nullptr;
};
