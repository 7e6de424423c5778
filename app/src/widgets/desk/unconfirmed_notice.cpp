/*
 * Builds the card for a money action whose outcome is unknown, and the wording of the question
 * asked when a card payment on the reader got no answer. The two functions share no state and do
 * not call each other. The check itself runs in the caller's onVerify.
 */
#include "widgets/desk/unconfirmed_notice.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "services/money_intents.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QWidget* buildUnconfirmedNotice(const QString& name, const QString& text, bool busy, std::function<void()> onVerify) {
    QColor fill = ClientColors::warning();
    // The alpha is set on a local copy, so the border below still takes the full warning colour
    // around a 12% fill.
    fill.setAlphaF(0.12);
    // Made without a parent: the caller takes ownership, for instance by adding the card to a
    // layout.
    auto* card = new TintedBox({.fill = fill, .border = ClientColors::warning(), .borderWidth = 1, .radius = 14});
    card->setObjectName(name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(6));
    QLabel* title = ui::text(money_intents::unknownTitle(), ui::TextStyle::of(14, 800, ClientColors::warningText()));
    title->setObjectName(name + QStringLiteral("Title"));
    column->addWidget(title);
    QLabel* body = ui::text(text, ui::TextStyle::of(12.5, 500, ClientColors::textPrimary()));
    body->setObjectName(name + QStringLiteral("Text"));
    body->setWordWrap(true);
    column->addWidget(body);
    // An empty std::function tests false; the card then ends after its text and busy has no
    // effect.
    if (!onVerify) return card;
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* verify = new AppActionButton(money_intents::verifyLabel(), std::move(onVerify), AppActionVariant::primary);
    verify->setObjectName(name + QStringLiteral("Verify"));
    // Read once here: a later change needs a new card or a setBusy call on the button.
    verify->setBusy(busy);
    row->addWidget(verify);
    column->addLayout(row);
    return card;
}

MoneyQuestion readerPaymentQuestion(bool cancelling) {
    MoneyQuestion q;
    if (cancelling) {
        // The text quotes the button by its label, so it and notAppliedLabel must change together;
        // the same holds for the retry wording below.
        q.whatToCheck = QStringLiteral("il display del terminale. Se mostra ancora l'importo, annulla il pagamento dal terminale e "
                                       "poi premi «Il terminale è libero». Se il cliente ha già passato la carta, scegli «Decidi dopo» "
                                       "e controlla l'incasso nell'elenco dei pagamenti.");
        q.notAppliedLabel = QStringLiteral("Il terminale è libero");
        q.offerApplied = false;
        return q;
    }
    q.whatToCheck = QStringLiteral("il display del terminale. Se il cliente non ha ancora passato la carta, «Riprova sul terminale» "
                                   "richiede lo stesso pagamento con lo stesso codice. Se l'ha già passata, non fargliela ripassare: "
                                   "scegli «Decidi dopo» e controlla l'incasso nell'elenco dei pagamenti.");
    q.notAppliedLabel = QStringLiteral("Riprova sul terminale");
    q.offerApplied = false;
    return q;
}
