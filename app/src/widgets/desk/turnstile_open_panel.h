#pragma once
// The desk's panel that opens the gym's turnstiles by hand. It reads the
// devices once when started (the loader answers a map whose "devices"
// list holds "id", "name", "online"), and shows nothing until a read brings
// at least one device with an id; a failed read keeps the list it had.
// Each device row has its name, "Online" / "Offline" (or "Apertura…" while it
// opens) and "Apri tornello"; an opening shows its outcome line under the row
// for the given time on the program clock and then reads the devices again.
// One opening per device at a time. Only a boolean "ok" true counts as
// opened; "status" "sent" without it is a warning. Of overlapping reads of
// the devices only the newest one started is applied.
//
// Opening fails closed: the panel opens gates only once it is told the user
// may (setOpenRight); until then, and when refused, every button is disabled
// and the reason is shown. bindTurnstileOpenRight gives it the signed-in
// user's "checkin" edit right (owners and other roles always may).
//
// An offline device can be tried too: its controller, or the backend, says
// what is wrong in the outcome line.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class TurnstileOpenPanel : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QJsonObject>()>;
    using Opener = std::function<QCoro::Task<QJsonObject>(QString deviceId)>;

    enum class Tone { ok, warn, error };
    struct Outcome {
        Tone tone = Tone::error;
        QString text;
    };

    TurnstileOpenPanel(Loader loader, Opener opener, qint64 outcomeMs, QWidget* parent = nullptr);
    ~TurnstileOpenPanel() override;

    QList<QJsonObject> devices() const { return m_devices; }
    bool isOpening(const QString& deviceId) const { return m_opening.contains(deviceId); }
    std::optional<Outcome> outcomeOf(const QString& deviceId) const;
    int loadsDone() const { return m_loadsDone; }

    // What an opening's reply or failure says.
    static Outcome outcomeOfReply(const QJsonObject& reply);
    static Outcome outcomeOfFailure(std::exception_ptr error);

    // The first read (once; the panel is hidden until devices are known, so
    // its opener starts it).
    void start();
    // Whether the user may open gates; the reason is shown while not.
    void setOpenRight(bool allowed, const QString& reason = QString());
    bool mayOpen() const { return m_mayOpen; }
    QString refusalReason() const { return m_mayOpen ? QString() : m_refusal; }
    // Whether the device of this id may be opened now (known, right given, not opening).
    bool canOpen(const QString& deviceId) const;
    // The row is laid out compact (the button under the name).
    bool compact() const { return m_narrow; }
    QCoro::Task<void> load();
    QCoro::Task<void> open(QString deviceId);

Q_SIGNALS:
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    Loader m_loader;
    Opener m_opener;
    qint64 m_outcomeMs;
    QList<QJsonObject> m_devices;
    QSet<QString> m_opening;
    QHash<QString, Outcome> m_outcomes;
    QHash<QString, int> m_outcomeSeq;
    int m_loadsDone = 0;
    int m_loadSeq = 0;
    bool m_mayOpen = false;
    QString m_refusal;
    bool m_loadStarted = false;
    bool m_narrow = false;
    QVBoxLayout* m_rows = nullptr;
};

// Keeps the panel's right to open in step with the signed-in user's rights:
// "checkin" at edit; while the rights load, or when they could not be read,
// the buttons stay disabled with the reason.
void bindTurnstileOpenRight(TurnstileOpenPanel* panel, core::ProviderContainer& container);
