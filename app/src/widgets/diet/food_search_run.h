#pragma once
// The search behind the meal sheets' search fields (the food search sheet,
// the plan food picker, the add-to-plan sheet): each change of the text
// waits a pause on the program clock before the food search runs (run()
// starts it at once, as Enter does); a text of fewer than two characters
// once trimmed clears the results without a request. An empty answer leaves
// the message "Nessun risultato per \"{q}\"" (q the trimmed text); a failed
// search "Errore di connessione", the earlier results kept. Answers are not
// sequenced: each replaces the results when it comes. An answer that comes
// after the owner has gone changes nothing. onChange runs after each change
// of what there is to show.

#include "providers/food_search.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core

class FoodSearchRun : public QObject {
public:
    FoodSearchRun(core::ProviderContainer& container, qint64 pauseMs, std::function<void()> onChange, QObject* owner);
    ~FoodSearchRun() override;

    // A search whose backend part failed says this text (the local foods
    // stay listed, the text stays in the field); unset: such a search lists
    // what the local sources found as if the backend had none.
    void setFailureText(const QString& text) { m_failureText = text; }
    bool failed() const { return m_failed; }

    // Stores the text and starts the pause again.
    void setQuery(const QString& text);
    // Searches the stored text now.
    QCoro::Task<void> run();

    const QString& query() const { return m_query; }
    const QList<food_search::OffFood>& results() const { return m_results; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& message() const { return m_message; }

private:
    core::ProviderContainer& m_container;
    std::function<void()> m_onChange;
    std::shared_ptr<bool> m_alive;
    core::ClockTimer* m_timer = nullptr;
    qint64 m_pauseMs;
    QString m_query;
    QList<food_search::OffFood> m_results;
    bool m_loading = false;
    std::optional<QString> m_message;
    std::optional<QString> m_failureText;
    bool m_failed = false;
};
