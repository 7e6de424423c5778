#pragma once
// The appointment booking wizard: the client books a personal-training
// session with a trainer or a consultation with a nutritionist of the gym —
// type, professional, day, free slot, duration, notes, payment — or goes on
// to the course or facility booking. The view is registered as the surface
// "BookAppointmentSheet" (values: "offerId"); showBookAppointmentSheet
// (widgets/shell/surface_openers) puts it in the booking dialog or page.
//
// One state object drives every step; each change redraws the body (the
// notes field and the fee summary are kept across redraws). On the form the
// "Prenota Appuntamento" button stands in a footer under the scrolling body,
// always whole in view; once a professional, a day, a time or a note is
// chosen, a close without booking asks first (widgets/form_guard). The selection
// steps, the confirmation and the payment side live in
// book_appointment_steps.cpp, book_appointment_confirm.cpp and
// book_appointment_payment.cpp.
//
// A booking with a pack spends one of its sessions, so it is a money intent
// ("pack-booking/<trainer>/<date>T<time>", services/money_intents): the
// wizard cannot be closed while it is on its way, and an answer lost after
// sending is "Esito non confermato" in place of the submit button, with
// "Verifica", which reads the client's appointments (booked: done; not there:
// "Prenota Appuntamento" sends it again with the same key).

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class ServiceFeeSummary;

namespace core {
class ProviderContainer;
}

class BookAppointmentContent : public QWidget {
    Q_OBJECT
public:
    BookAppointmentContent(core::ProviderContainer& container, std::optional<QString> offerId, QWidget* parent = nullptr);
    ~BookAppointmentContent() override;

    // What the wizard holds now (read by tests and by the opener).
    std::optional<QString> selectedType() const { return m_selectedType; }
    QList<QJsonObject> professionals() const { return m_professionals; }
    bool loadingProfessionals() const { return m_loadingProfessionals; }
    bool professionalListOpen() const { return m_professionalListOpen; }
    std::optional<QString> selectedProfessionalId() const { return m_selectedProfessionalId; }
    QString selectedProfessionalRole() const { return m_selectedProfessionalRole; }
    std::optional<double> sessionRate() const { return m_sessionRate; }
    std::optional<QDate> selectedDate() const { return m_selectedDate; }
    std::optional<QString> selectedTime() const { return m_selectedTime; }
    int durationMinutes() const { return m_durationMinutes; }
    QList<QJsonObject> slots() const { return m_slots; }
    bool loadingSlots() const { return m_loadingSlots; }
    std::optional<QString> paymentMethod() const { return m_paymentMethod; }
    QString paymentMode() const { return m_paymentMode; }
    bool submitting() const { return m_submitting; }
    std::optional<QJsonObject> packCoverage() const { return m_packCoverage; }
    bool checkingPackCoverage() const { return m_checkingPackCoverage; }
    std::optional<QJsonObject> trainerPlans() const { return m_trainerPlans; }
    std::optional<QJsonObject> offer() const { return m_offer; }
    QList<QJsonObject> gymProfessionals() const { return m_gymProfessionals; }
    std::optional<QJsonObject> nextAppointment() const { return m_nextAppointment; }
    // How many confirmations ran to the booking request.
    int bookingRequests() const { return m_bookingRequests; }
    // How many times the body was built (each step shown, each answer that changes it).
    int bodyBuilds() const { return m_bodyBuilds; }
    // The money intent of a booking with a pack for that slot.
    static QString packBookingIntent(const QString& professionalId, const QDate& date, const QString& time);
    // The pack booking of the chosen slot was sent and its outcome is not known.
    bool packBookingUnknown() const;
    QCoro::Task<void> _verifyPackBooking();
    // The derived values of the payment side.
    bool usesPack() const { return _usesPack(); }
    int packSessionsLeft() const { return _packSessionsLeft(); }
    double sessionPriceNow() const { return _sessionPrice(); }
    double discountedSessionPriceNow() const { return _discountedSessionPrice(); }
    bool hasTrainerPlans() const { return _hasTrainerPlans(); }

protected:
    bool event(QEvent* event) override;

private:
    // --- start-up and loading (book_appointment_sheet.cpp) ---
    QCoro::Task<void> _loadTypeSelectorData();
    QCoro::Task<void> _loadOfferThenTrainers();
    QCoro::Task<void> _loadTrainers();
    QCoro::Task<void> _selectTrainer(QJsonObject professional);
    QCoro::Task<void> _loadAvailableSlots();
    void chooseType(const QString& key);
    void goBack();
    void closeWizard();
    // Tells the kit whether a close without booking must ask first.
    void guardWhatIsFilled();
    void rebuild();
    QWidget* buildBody();
    QWidget* buildForm();

    // --- selection steps (book_appointment_steps.cpp) ---
    QWidget* _buildTypeSelector();
    QWidget* _buildTypeCard(const QString& key);
    QWidget* _buildAvatarCluster(const QList<QJsonObject>& professionals, const QColor& color);
    QWidget* _buildBookingFooter();
    QWidget* _buildNextAppointmentCard();
    QWidget* _buildOfferBanner();
    QWidget* _buildTrainerSelector();
    QWidget* _buildTrainerItem(const QJsonObject& professional);
    QWidget* _buildDatePicker();
    QWidget* _buildTimeSelector();
    QWidget* _buildDurationSelector();
    QWidget* _buildLabel(const QString& text);
    QWidget* _buildNotesField();
    QWidget* _buildNoResults();
    QCoro::Task<void> pickDate();
    void openCommunity();

    // --- confirmation (book_appointment_confirm.cpp) ---
    QCoro::Task<void> _confirmBooking();
    QCoro::Task<std::optional<QJsonObject>> _findSlotConflict();
    QCoro::Task<std::optional<bool>> _showSlotConflictDialog(QJsonObject conflict);
    QCoro::Task<void> _checkPackCoverage(QString professionalId);
    QCoro::Task<std::optional<QJsonObject>> _fetchPackCoverage(QString professionalId);
    // True when the booking was confirmed (the wizard closed).
    QCoro::Task<bool> _bookWithPack(QString date);
    QWidget* _buildPackUnknownPanel();
    QString packBookedMessage(bool confirmed, const QString& date, const QString& time);
    bool _usesPack() const;
    int _packSessionsLeft() const;
    QWidget* _buildSubmitButton();
    // Closes the wizard and says so on its window, then refreshes the lists.
    void finishBooking(const QString& message);

    // --- payment and plans (book_appointment_payment.cpp) ---
    QCoro::Task<void> _loadPaymentMode();
    QCoro::Task<void> _loadTrainerPlans(QString trainerId);
    QCoro::Task<void> _startOffering(QString planId);
    QCoro::Task<void> _requestPackFromBooking(QJsonObject pack);
    double _sessionPrice() const;
    double _discountedSessionPrice() const;
    bool _hasOfferDiscount() const;
    bool _isFreeSession() const;
    double _plansRate() const;
    bool _hasTrainerPlans() const;
    QList<QJsonObject> _planList(const QString& key) const;
    QWidget* _buildPaymentSection();
    QWidget* _buildFreeSessionBadge();
    QWidget* _buildPackCheckingRow();
    QWidget* _buildPackCoverageCard();
    QWidget* _buildTrainerPlans();
    QWidget* _planRow(const QString& icon, const QString& title, const QString& subtitle, const QString& price,
                      const QString& note, QWidget* action);

    core::ProviderContainer& m_container;
    const std::optional<QString> m_offerId;

    // The wizard's state.
    std::optional<QString> m_selectedType;
    QList<QJsonObject> m_professionals;
    bool m_loadingProfessionals = true;
    bool m_professionalListOpen = false;
    std::optional<QString> m_selectedProfessionalId;
    std::optional<QString> m_selectedProfessionalName;
    std::optional<QString> m_selectedProfessionalPicture;
    QString m_selectedProfessionalRole = QStringLiteral("trainer");
    std::optional<double> m_sessionRate;
    std::optional<QDate> m_selectedDate;
    std::optional<QString> m_selectedTime;
    int m_durationMinutes = 60;
    QList<QJsonObject> m_slots;
    bool m_loadingSlots = false;
    std::optional<QString> m_paymentMethod;
    QString m_paymentMode = QStringLiteral("stripe");
    bool m_submitting = false;
    std::optional<QJsonObject> m_packCoverage;
    bool m_checkingPackCoverage = false;
    std::optional<QJsonObject> m_trainerPlans;
    std::optional<QString> m_startingOfferingId;
    std::optional<QString> m_requestingPackId;
    std::optional<QJsonObject> m_offer;
    QSet<QString> m_offerProfessionalIds;
    QList<QJsonObject> m_gymProfessionals;
    std::optional<QJsonObject> m_nextAppointment;

    // A confirmation is on its way from the first tap (the overlap check and
    // its dialog included), so a second tap never starts another.
    bool m_confirming = false;
    int m_bookingRequests = 0;
    bool m_verifyingPack = false;
    // Each professional choice and each slot load counts up, so that a late
    // reply for an earlier one is dropped.
    quint64 m_selectionGeneration = 0;
    quint64 m_slotGeneration = 0;

    // The views kept across redraws.
    QLabel* m_title = nullptr;
    QWidget* m_backButton = nullptr;
    QVBoxLayout* m_bannerSlot = nullptr;
    QVBoxLayout* m_bodySlot = nullptr;
    QVBoxLayout* m_footerSlot = nullptr;  // the form's "Prenota Appuntamento", below the scrolling body
    QPointer<QScrollArea> m_scroll;
    QString m_shownMode;
    QPlainTextEdit* m_notes = nullptr;
    QPointer<ServiceFeeSummary> m_fee;
    bool m_feeUsed = false;
    bool m_listWasOpen = false;
    bool m_rebuildQueued = false;
    int m_bodyBuilds = 0;
};
