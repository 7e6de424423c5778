// The dialog that asks the person about a money action the reads could not
// settle, and "Verifica" with it (see money_outcome_prompt.h).

#include "widgets/desk/money_outcome_prompt.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "utils/date_format_pref.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// An empty name leaves the label without an object name.
QLabel* outcomeLine(const QString& text, double size, int weight, const QColor& ink, const QString& name = QString()) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, ink));
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

}  // namespace

// Zero or a negative time counts as unknown and gives a dash. The day is compared in local time:
// something sent today at 14:05 reads "oggi alle 14:05", while something sent at 23:59 shows its
// date one minute later.
QString moneySentAtLabel(qint64 sentMs) {
    if (sentMs <= 0) return QString::fromUtf8("—");
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(sentMs).toLocalTime();
    const QString time = at.time().toString(QStringLiteral("HH:mm"));
    if (at.date() == core::Clock::instance().localToday()) return QStringLiteral("oggi alle ") + time;
    return formatDisplayDate(at.date()) + QStringLiteral(" alle ") + time;
}

QCoro::Task<MoneyChoice> askMoneyOutcome(QWidget* context, const MoneyIntentStore::Intent& intent, MoneyQuestion question) {
    const QString whatToCheck = question.whatToCheck;
    // With no widget to show the dialog over, the answer is "later", which both callers treat as
    // no decision.
    if (!context) co_return MoneyChoice::later;
    const money_intents::Facts facts = money_intents::Facts::fromJson(intent.facts);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("moneyOutcomeDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(outcomeLine(QStringLiteral("Il gestionale non permette di sapere se questa operazione è stata registrata. "
                                                 "Ecco cosa è stato inviato:"),
                                  13.5, 500, ClientColors::textPrimary()));
    auto* factsBox = new QWidget();
    factsBox->setObjectName(QStringLiteral("moneyOutcomeFacts"));
    auto* grid = new QGridLayout(factsBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(px(12));
    grid->setVerticalSpacing(px(4));
    QStringList lines;
    int row = 0;
    // Adds one label and value pair to the grid. A blank value returns before the row counter
    // moves, so unknown facts leave no gap. Each shown pair is also collected as text in lines.
    const auto add = [&](const QString& label, const QString& value) {
        if (value.trimmed().isEmpty()) return;
        grid->addWidget(outcomeLine(label, 12.5, 600, ClientColors::textSecondary()), row, 0, Qt::AlignTop);
        grid->addWidget(outcomeLine(value, 13, 700, ClientColors::textPrimary()), row, 1);
        lines << label + QStringLiteral(": ") + value;
        ++row;
    };
    add(QStringLiteral("Operazione"), facts.what);
    add(QStringLiteral("Cliente"), facts.member);
    // A negative amount stands for none and drops the row; 0 is a real amount and is shown as a
    // price.
    add(QStringLiteral("Importo"), facts.amountCents >= 0 ? number_text::price(facts.amountCents) : QString());
    add(QStringLiteral("Metodo"), facts.method);
    add(QStringLiteral("Inviata"), moneySentAtLabel(intent.firstSentMs));
    grid->setColumnStretch(1, 1);
    // The property stores a copy of the list, so it is set after the last add().
    factsBox->setProperty("lines", lines);
    column->addWidget(factsBox);
    if (!whatToCheck.isEmpty())
        column->addWidget(outcomeLine(QStringLiteral("Da controllare: ") + whatToCheck, 13, 500, ClientColors::textPrimary(),
                                      QStringLiteral("moneyOutcomeCheck")));
    const QString yesLabel = question.appliedLabel.isEmpty() ? QStringLiteral("È registrato") : question.appliedLabel;
    const QString noLabel = question.notAppliedLabel.isEmpty() ? QStringLiteral("Non è registrato") : question.notAppliedLabel;
    const bool offerYes = question.offerApplied;
    // Explains the buttons by their current labels. When "applied" is not offered, the first half
    // is left out and the sentence starts at the second label, so it never mentions a button that
    // is not there.
    column->addWidget(outcomeLine((offerYes ? QStringLiteral("«") + yesLabel + QStringLiteral("» la chiude senza inviare nulla; «")
                                            : QStringLiteral("«")) +
                                      noLabel + QStringLiteral("» la propone di nuovo, con lo stesso codice di invio."),
                                  12, 500, ClientColors::textSecondary()));
    AppDialogOptions<int> options;
    // No tap outside and no close button: the person has to pick one of the buttons, and "Decidi
    // dopo" is the way out that changes nothing.
    options.barrierDismissible = false;
    options.closeButton = false;
    options.maxWidth = 480;
    options.actionsBuilder = [yesLabel, noLabel, offerYes](const DialogRoute<int>& route) {
        auto* later = new AppActionButton(QStringLiteral("Decidi dopo"), [route] { route.pop(int(MoneyChoice::later)); });
        later->setObjectName(QStringLiteral("moneyOutcomeLater"));
        auto* no = new AppActionButton(noLabel, [route] { route.pop(int(MoneyChoice::notApplied)); });
        no->setObjectName(QStringLiteral("moneyOutcomeNotApplied"));
        auto* yes = new AppActionButton(yesLabel, [route] { route.pop(int(MoneyChoice::applied)); },
                                        AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("moneyOutcomeApplied"));
        if (!offerYes) {
            delete yes;
            // With the "applied" button gone, this one takes over the primary look, so the dialog
            // still has one main action.
            no->setVariant(AppActionVariant::primary);
            return QList<QWidget*>{later, no};
        }
        return QList<QWidget*>{later, no, yes};
    };
    QCoro::Task<std::optional<int>> dialog = showAppDialog<int>(context, money_intents::unknownTitle(), body, options);
    const std::optional<int> answer = co_await std::move(dialog);
    // The choice travels through the route as an int and is cast back here. A dialog that ended
    // without an answer counts as "later", so an intent is never settled by accident.
    co_return answer ? MoneyChoice(*answer) : MoneyChoice::later;
}

// Reads first and asks only if the reads leave the matter open. The shared pointer keeps the store
// alive across both waits, and the intent's name is a copy for the same reason.
QCoro::Task<money_intents::Answer> verifyOrAsk(QWidget* context, std::shared_ptr<MoneyIntentStore> store, QString intent,
                                               money_intents::Reads reads, MoneyQuestion question, bool keepApplied) {
    QPointer<QWidget> view(context);
    QCoro::Task<money_intents::Answer> checking = money_intents::verify(store.get(), intent, std::move(reads), keepApplied);
    money_intents::Answer answer = co_await std::move(checking);
    // A settled answer needs no question, and without the widget there is nowhere to ask it.
    if (!answer.undecided || !view) co_return answer;
    const std::optional<MoneyIntentStore::Intent> held = store->find(intent);
    // The intent is looked up again after the reads: if it has been removed or is no longer
    // unknown, there is nothing left to ask.
    if (!held || held->state != MoneyIntentStore::State::unknown) co_return answer;
    QCoro::Task<MoneyChoice> asking = askMoneyOutcome(view, *held, std::move(question));
    const MoneyChoice choice = co_await std::move(asking);
    // Decided on this key only: the intent may have moved on meanwhile.
    const std::optional<MoneyIntentStore::Intent> now = store->find(intent);
    // The dialog can stay open for long. If the intent was meanwhile settled, removed or replaced
    // by one with another key, the person's choice was about the old one, so it is dropped and the
    // answer of the reads is returned.
    if (choice == MoneyChoice::later || !now || now->key != held->key || now->state != MoneyIntentStore::State::unknown) co_return answer;
    co_return money_intents::decide(store.get(), intent, choice == MoneyChoice::applied, keepApplied);
}

// Works from the caller's own copy of an intent, which the store may no longer hold.
QCoro::Task<money_intents::Answer> verifyOrAsk(QWidget* context, std::shared_ptr<MoneyIntentStore> store, MoneyIntentStore::Intent kept,
                                               money_intents::Reads reads, MoneyQuestion question, bool keepApplied) {
    const std::optional<MoneyIntentStore::Intent> held = store->find(kept.name);
    // While the store still has this very key, the overload above does the work, so the person's
    // decision is recorded in the store through decide(). The same name under another key is a
    // different action and must not be touched.
    if (held && held->key == kept.key) {
        QCoro::Task<money_intents::Answer> checking =
            verifyOrAsk(context, store, kept.name, std::move(reads), std::move(question), keepApplied);
        co_return co_await std::move(checking);
    }
    QPointer<QWidget> view(context);
    QCoro::Task<money_intents::Answer> reading = money_intents::verifyKept(store.get(), kept, std::move(reads));
    money_intents::Answer answer = co_await std::move(reading);
    if (!answer.undecided || !view) co_return answer;
    QCoro::Task<MoneyChoice> asking = askMoneyOutcome(view, kept, std::move(question));
    const MoneyChoice choice = co_await std::move(asking);
    // "Later" returns the undecided answer of the reads unchanged.
    if (choice == MoneyChoice::later) co_return answer;
    money_intents::Answer decided;
    // The person's choice is turned into an outcome directly and not passed to decide(), because
    // the store does not hold this key and has nothing to update.
    decided.outcome = choice == MoneyChoice::applied ? money_intents::Outcome::confirmed : money_intents::Outcome::notApplied;
    decided.fromReads = true;
    co_return decided;
}
