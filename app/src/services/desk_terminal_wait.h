#pragma once
// Follows one card payment on the gym's terminal until the reader settles it,
// for every desk sheet that charges a card (plan change, renewal):
//
//   m_wait->begin(intentId);
//   const DeskTerminalWait::End end = co_await m_wait->follow();
//
// The status is read every 2 s on the program clock. A failed read is read
// again at the next tick (never reported as the payment's end); after
// 3 minutes without a final status the follow ends "timedOut", and the sheet
// offers to look again (readOnce / checkAgain) instead of charging anew.
// cancel() asks the reader to drop the payment and, when that is refused or
// unanswered, reads once so that a card read meanwhile is not lost. The wait belongs to
// its sheet (a child QObject): a sheet that goes away ends every follow.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class DeskTerminalWait : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kEveryMs = 2000;
    static constexpr qint64 kForMs = 180000;

    using ReadStatus = std::function<QCoro::Task<QJsonObject>(QString paymentIntentId)>;
    using Cancel = std::function<QCoro::Task<void>(QString paymentIntentId)>;

    // What one status read found.
    enum class Read { succeeded, canceled, pending, failed, stale };
    // How a follow ended.
    enum class End { succeeded, canceled, timedOut, stopped };
    // How a cancel ended: dropped from the reader (or nothing there), the
    // card was read meanwhile, the reader had cancelled it already, the
    // reader refused the cancel while the payment is still going through (a
    // card read and being charged: follow it to its end), or the reader
    // neither dropped nor settled it (the cancel got no answer).
    enum class Cancelled { dropped, succeeded, canceled, refusedPending, unsure };

    DeskTerminalWait(ReadStatus read, Cancel cancel, QObject* parent);

    // The payment to follow from now on (a new one: not cancelled).
    void begin(const QString& paymentIntentId);
    // Forgets the payment; a running follow ends "stopped".
    void clear();
    // Ends a running follow ("stopped") and keeps the payment.
    void stop();
    const std::optional<QString>& paymentIntentId() const { return m_id; }
    // The reader reported the payment cancelled.
    bool wasCanceled() const { return m_canceled; }

    // One read of the current payment ("stale" when it changed meanwhile or there is none).
    QCoro::Task<Read> readOnce();
    // Reads every kEveryMs until a final status or kForMs.
    QCoro::Task<End> follow();
    // Cancels the current payment on the reader (see Cancelled); forgets it when dropped.
    QCoro::Task<Cancelled> cancel();

private:
    ReadStatus m_read;
    Cancel m_cancel;
    std::optional<QString> m_id;
    bool m_canceled = false;
    int m_seq = 0;
};
