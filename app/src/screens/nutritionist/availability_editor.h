#pragma once
// The editor of the nutritionist's weekly consultation hours and hourly
// rate, one widget for the agenda's sheet and the settings page. It reads
// the server directly (GET "/api/nutritionist/availability" and
// "/api/nutritionist/session-rate") and shows a placeholder until both
// answered; when either failed it says "Disponibilità non caricata" with
// "Riprova", and "Salva" stays off until a load succeeded, so the defaults
// never overwrite the stored hours and a late answer never replaces edits.
//
// The week holds one slot per day (0 = Monday … 6 = Sunday; a later object
// of a day wins; other day numbers from the server follow Sunday). "Salva"
// posts the days that are on, then the rate ({"session_rate": euros or
// null}), then drops the cached availability. The rate is read as people
// type it ("45", "45,50", "45.5"): empty means no rate; other text refuses
// with "Tariffa non valida" and sends nothing.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class LoadErrorView;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

struct AvailabilityDaySlot {
    int day = 0;
    bool enabled = false;
    QString start;
    QString end;
    bool operator==(const AvailabilityDaySlot&) const = default;
};

namespace availability {

// Monday to Friday 09:00–17:00, Saturday and Sunday 10:00–14:00, all off.
QList<AvailabilityDaySlot> defaultWeek();
// The week with the loaded objects laid over it ("start_time" 09:00 and
// "end_time" 17:00 when missing).
QList<AvailabilityDaySlot> mergedWeek(const QList<QJsonObject>& loaded);
// The objects "Salva" sends: the days that are on, in week order.
QList<QJsonObject> slotsToSend(const QList<AvailabilityDaySlot>& week);
// Where the time picker opens for a stored text: the hour before ":" (9 when
// it does not read), the minutes after it (0 when none or unreadable).
std::pair<int, int> pickerStart(const QString& stored);
// The rate field's text as cents: none for empty; an error for anything
// that is not an amount of at least 0.
struct RateInput {
    bool valid = true;
    std::optional<qint64> cents;
};
RateInput readRate(const QString& text);
// The field's text for a rate: two decimals with a point, empty for none.
QString rateText(const std::optional<qint64>& cents);
QString dayName(int day);

}  // namespace availability

class AvailabilityEditor : public QWidget {
    Q_OBJECT
public:
    enum class Surface { sheet, page };
    enum class Phase { loading, failed, ready };

    AvailabilityEditor(core::ProviderContainer& container, Surface surface, QWidget* parent = nullptr);
    ~AvailabilityEditor() override;

    // After a save that the server took (the caller closes and says so).
    std::function<void()> onSaved;
    // The page's back arrow (nothing is sent).
    std::function<void()> onBack;

    Phase phase() const { return m_phase; }
    bool isSaving() const { return m_saving; }
    const QList<AvailabilityDaySlot>& week() const { return m_week; }
    QLineEdit* rateField() const { return m_rate; }
    AppActionButton* saveButton() const { return m_save; }

    void setDayEnabled(int day, bool enabled);
    void setDayTime(int day, bool start, const QString& hhmm);
    QCoro::Task<void> load();
    QCoro::Task<void> save();

private:
    QCoro::Task<void> pickTime(int day, bool start);
    void showPhase();
    void rebuildDays();
    void refreshSave();

    core::ProviderContainer& m_container;
    Surface m_surface;
    Phase m_phase = Phase::loading;
    bool m_saving = false;
    quint64 m_loadRun = 0;
    QList<AvailabilityDaySlot> m_week;
    std::optional<qint64> m_rateCents;
    QStackedWidget* m_stack = nullptr;
    LoadErrorView* m_failedView = nullptr;  // the failed phase: the failure worded by the kit
    QWidget* m_form = nullptr;
    QVBoxLayout* m_days = nullptr;
    QLineEdit* m_rate = nullptr;
    AppActionButton* m_save = nullptr;
};

// The agenda's sheet: opens at once, 85 % of the window high (dragged
// between 50 % and 95 %); after a save it closes and the context says
// "Disponibilità salvata!".
QCoro::Task<void> showAvailabilitySheet(QWidget* context, core::ProviderContainer& container);
// The settings' page: pushed in place (above a modal settings window it
// opens as a centred page over it); the back arrow closes it without
// sending anything, a save closes it and the context says "Disponibilità
// salvata!".
QCoro::Task<void> showAvailabilityPage(QWidget* context, core::ProviderContainer& container);
