#pragma once
// The desk's panel that opens the gym's turnstiles by hand. It reads the
// devices once when started (the loader answers a map whose "devices"
// list holds "id", "name", "online"), and shows nothing until a read brings
// at least one device with an id; a failed read keeps the list it had.
// Each device row has its name, "Online" / "Offline" (or "Apertura…" while it
// opens) and "Apri tornello"; an opening shows its outcome line under the row
// for the given time on the program clock and then reads the devices again.
// One opening per device at a time.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

class TurnstileOpenPanel : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QJsonObject>()>;
    using Opener = std::function<QCoro::Task<QJsonObject>(QString deviceId)>;

    enum class Tone { ok, sent, failed };
    struct Outcome {
        Tone tone = Tone::failed;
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
    bool m_loadStarted = false;
    bool m_narrow = false;
    QVBoxLayout* m_rows = nullptr;
};
