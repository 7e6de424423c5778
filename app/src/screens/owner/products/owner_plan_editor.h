#pragma once
// The membership plan editor of the products zone (a sheet): name,
// description, gyms, duration and price, instalments, trial days, VAT,
// features, fiscal category, access scope and access hours; for an existing
// plan also the switch on/off and the deletion. The access hours are a list
// of windows, one AccessWindowRow each.
//
// The save and the switch each run once at a time (their buttons wait). A
// price that does not read as euros ("abc", "1.234,50", empty, negative)
// is refused at its field and nothing is sent. When the stored windows held
// entries the reader could not take and the owner left the hours alone, the
// save sends the stored list back as it came, so no restriction is lifted.

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <functional>

class QLabel;
class TintedBox;

// One access window: seven day toggles (Monday first), the start and end
// chips and the description ("Lun–Ven · oltre la mezzanotte"). Changes the
// window map in place and then runs onChanged; the last day cannot be
// unselected. With onRemove a remove button ("Rimuovi fascia").
class AccessWindowRow : public QWidget {
    Q_OBJECT
public:
    AccessWindowRow(QJsonObject* window, std::function<void()> onChanged, std::function<void()> onRemove = {},
                    QWidget* parent = nullptr);
    QList<int> days() const;
    QString description() const;
    // The chip texts ("08:00", "--:--").
    QString chipText(const QString& end) const;
    void toggleDay(int day);
    // Opens the time picker for "start" or "end".
    void pick(const QString& end);

    // " · oltre la mezzanotte" unless the end is later than the start.
    static QString describe(const QJsonObject& window);

private:
    void refresh();
    QJsonObject* m_window;
    std::function<void()> m_onChanged;
    std::function<void()> m_onRemove;
    QList<TintedBox*> m_dayToggles;
    QLabel* m_start = nullptr;
    QLabel* m_end = nullptr;
    QLabel* m_description = nullptr;
};
