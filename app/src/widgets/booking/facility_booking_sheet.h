#pragma once
// The client books a time slot of one of the gym's bookable facilities, in
// three steps on one view: a facility from the list built from the gym's
// activity types, a day of a 14-day strip and a free start time, then the
// confirmation; a success view closes the flow by itself after 1.4 s.
// Registered as the surface "FacilityBookingSheet" (showFacilityBookingSheet
// in widgets/shell/surface_openers: a 520 × 680 dialog above 1024 px, a page below).
//
// A slot answer is applied only when it belongs to the latest slot request,
// so changing the day or the facility while slots load never shows (or
// books) the times of another day.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

namespace facility_booking {

inline constexpr QRgb kGreen = 0xFF22C55E;
inline constexpr QRgb kAmber = 0xFFF59E0B;
inline constexpr QRgb kRed = 0xFFEF4444;

// A facility of a type's reply, with "activity_type_name" and
// "activity_type_emoji" (the stadium when the type has none) set.
QJsonObject facilityOfType(const QJsonObject& facility, const QJsonObject& activityType);

// The price line of a facility card and its colour: "Incluso nel tuo piano"
// (translated, green) when the plan covers it; "da €12" / "da €7.50" (amber)
// for a price above 0 ("client_price" wins over "price_per_slot"); else
// "incluso" (green).
struct PriceLabel {
    QString text;
    QColor color;
};
PriceLabel priceLabel(const QJsonObject& facility);

// The occupancy of a card ("n dentro", "n/max") and its colour; none when
// "current_occupancy" is absent.
struct Occupancy {
    QString text;
    QColor color;
};
std::optional<Occupancy> occupancy(const QJsonObject& facility);

// The fill label of a slot chip: "9/12" from a capacity of 2, "3 prenotati"
// without one; none otherwise; coloured by how full it is (grey when empty).
struct SlotFill {
    std::optional<QString> label;
    QColor color;
};
SlotFill slotFill(int booked, int maxParticipants);

// The 14 days from `today`.
QList<QDate> dayStrip(const QDate& today);
// "25 Mar" (month by language).
QString dayLabel(const QDate& day);
// "LUN" … "DOM", the same in every language.
QString weekdayCaps(const QDate& day);

}  // namespace facility_booking

class FacilityBookingFlow : public QWidget {
    Q_OBJECT
public:
    explicit FacilityBookingFlow(core::ProviderContainer& container, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    QList<QJsonObject> facilities() const { return m_facilities; }
    std::optional<QJsonObject> facility() const { return m_facility; }
    QDate selectedDay() const { return m_selectedDay; }
    QList<QJsonObject> slots() const { return m_slots; }
    bool slotsLoading() const { return m_slotsLoading; }
    bool slotsFailed() const { return m_slotsError; }
    std::optional<QString> selectedSlot() const { return m_selectedSlot; }
    bool booking() const { return m_booking; }
    bool done() const { return m_done; }

    // What the taps do.
    void chooseFacility(const QJsonObject& facility);
    void chooseDay(const QDate& day);
    void chooseSlot(const QString& start);
    void goBack();
    QCoro::Task<void> _confirm();
    QCoro::Task<void> _loadFacilities();
    QCoro::Task<void> _loadSlots();

private:
    void rebuild();
    QWidget* _buildHeader();
    QWidget* _buildBody();
    QWidget* _buildFacilityList();
    QWidget* _buildFacilityCard(const QJsonObject& facility, int index);
    QWidget* _buildSlotPicker();
    QWidget* _buildDayStrip();
    QWidget* _buildSlotArea();
    QWidget* _slotChip(const QString& start, int booked);
    QWidget* _buildConfirmButton();
    QWidget* _buildMessage(const QString& text, std::function<void()> retry = {});
    QWidget* _buildSuccess();
    void closeFlow();

    core::ProviderContainer& m_container;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<QJsonObject> m_facilities;
    std::optional<QJsonObject> m_facility;
    QDate m_selectedDay;
    QList<QJsonObject> m_slots;
    bool m_slotsLoading = false;
    bool m_slotsError = false;
    std::optional<QString> m_selectedSlot;
    bool m_booking = false;
    bool m_done = false;
    int m_slotRequest = 0;  // the latest slot request; older answers are dropped
    QVBoxLayout* m_column = nullptr;
    int m_stripScroll = 0;
};
