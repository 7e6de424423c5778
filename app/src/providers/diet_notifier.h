#pragma once
// Today's diet progress of the signed-in client, with optimistic meal
// logging and removal for the diet screens.
//
// The state mirrors the progress inside the home bundle (clientDataProvider)
// except while one of its own changes runs: then a reload of the bundle
// arriving in the middle does not overwrite the optimistic totals. A change
// shows at once and is taken back when the backend fails or stays silent for
// 15 s; after a success the bundle and every day's diet log reload.
//
// Idempotency: a meal whose call failed without a definite answer from the
// backend (a time-out, a dropped connection) may still have been saved. Its
// key is kept, and the same meal logged again (same name, type, amounts and
// source) reuses it, so the backend keeps it once. A success or an error
// status forgets the key; an identical meal logged after that is a new meal.
// A kept key belongs to the account that made it and lasts 10 minutes: any
// change of the signed-in account forgets every kept key.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <optional>

#include "core/async_value.h"
#include "core/provider.h"
#include "models/diet_progress.h"

class DietNotifier final : public core::Notifier<core::AsyncValue<DietProgress>> {
public:
    static constexpr qint64 kCallTimeoutMs = 15000;
    static constexpr qint64 kUnsettledKeyLifetimeMs = 10 * 60 * 1000;

    core::AsyncValue<DietProgress> build(core::Ref& ref) override;

    // Logs an eaten meal under `mealType` (a key of the diet log); answers the
    // new entry's id, or none when nothing is loaded yet or the call failed.
    QCoro::Task<std::optional<int>> logMeal(QString name, QString mealType, int calories, int protein, int carbs,
                                            int fat, std::optional<QString> source = std::nullopt);
    // Removes a logged entry, taking its amounts off the totals (never below
    // 0); the log itself changes when the bundle reloads. True when the
    // backend confirmed it.
    QCoro::Task<bool> removeMeal(qint64 logId, int calories, int protein, int carbs, int fat);

    bool running() const { return m_running; }
    // How many keys of meals with an unknown outcome are kept.
    int unsettledKeyCount() const { return int(m_unsettledKeys.size()); }

private:
    struct UnsettledKey {
        QString key;
        std::optional<QString> userId;
        qint64 keptAtMs = 0;  // monotonic
    };
    std::optional<QString> signedInUserId() const;
    // The kept key of a meal, when it is this account's and not expired (it is taken).
    std::optional<QString> takeUnsettledKey(const QString& identity);

    // Clears the running flag; after a success the bundle and every day's
    // diet log reload from the backend.
    void afterChange(bool succeeded);

    bool m_running = false;
    // Keys of meals whose outcome is unknown, by the meal's identity.
    QHash<QString, UnsettledKey> m_unsettledKeys;
};

// Never disposed.
extern const core::NotifierProvider<DietNotifier> dietNotifierProvider;
