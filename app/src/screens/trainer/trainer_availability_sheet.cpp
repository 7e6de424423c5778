// The weekly availability sheet of the trainer's settings: one time range
// per weekday for one-to-one bookings and, unless the gym decides it, the
// hourly rate. The sheet cannot read the hours stored on the server, so it
// says that saving replaces them and sends the week only when a day was
// changed in this settings screen; the rate goes only when it is a number
// above 0 ("," read as "."), and a text that is not is refused before
// anything is sent. One save at a time.

#include "screens/trainer/trainer_settings_screen.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "utils/calendar_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A day's card: a rounded tint behind the row.
class AvailabilityDayCard : public QWidget {
public:
    AvailabilityDayCard() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.04));
        p.drawRoundedRect(QRectF(rect()), px(12), px(12));
    }
};

}  // namespace

// The sheet edits the content's week in place: what is typed stays with the
// settings screen for the next opening, saved or not.
class TrainerAvailabilitySheet : public QWidget {
public:
    // rateSetByGym / rate: none when the plans overview could not be read.
    TrainerAvailabilitySheet(TrainerSettingsContent* content, QPointer<QWidget> host, std::optional<bool> rateSetByGym,
                             std::optional<double> rate)
        : m_content(content), m_host(std::move(host)), m_rateSetByGym(rateSetByGym), m_rate(rate) {
        setObjectName(QStringLiteral("availabilitySheet"));
        setMinimumSize(px(480), px(620));
        // Read before build(), because dayCard uses it for the weekday names.
        m_english = AppLang::isEnglish();
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        auto* body = new QWidget();
        m_column = new QVBoxLayout(body);
        ui::padding(m_column, 20, 14, 20, 20);
        m_column->setSpacing(px(8));
        scroll->setWidget(body);
        ui::clearScrollArea(scroll);
        outer->addWidget(scroll);
        build();
    }

    // Checks the input first, then raises the saving flag, sends what changed and reports on the
    // host. The sheet can close during the requests while the settings screen stays, so after the
    // wait the code works with local copies: host guards the use of content, and self guards the
    // use of the sheet.
    QCoro::Task<void> _save() {
        // The host is tested first because m_content is only followed while the host exists. The
        // flag lives in the content, not in the sheet, so it also blocks a second sheet opened
        // during a save.
        if (!m_host || m_content->_savingAvailability) co_return;
        TrainerSettingsContent* content = m_content;
        QPointer<QWidget> host = m_host;
        QPointer<TrainerAvailabilitySheet> self(this);
        // True only when the overview was read and says the gym does not set the rate. If the
        // overview is missing or the gym decides, the text kept in _rateCtrl is not even read.
        const bool trainerSetsRate = m_rateSetByGym.has_value() && !*m_rateSetByGym;
        trainer_plans::RateInput rate;
        if (trainerSetsRate) rate = trainer_plans::readRateField(content->_rateCtrl);
        if (rate.kind == trainer_plans::RateInput::Kind::invalid) {
            showAppToast(host, AppLang::t(QStringLiteral("Inserisci una tariffa valida")));
            co_return;
        }
        // The comparison is with the default week, not with the week as it was when the sheet
        // opened. A day switched on and off again with its times untouched counts as no change,
        // while a week saved earlier from this screen still differs and is sent again.
        const bool daysChanged = content->_availability != trainer_plans::defaultWeek();
        // One of the two is enough to go on: with untouched days and a rate of 50, only the rate
        // is sent.
        if (!daysChanged && rate.kind != trainer_plans::RateInput::Kind::valid) {
            showAppToast(host, AppLang::t(QStringLiteral("Nessuna modifica")), ToastOptions::notice());
            co_return;
        }
        content->_savingAvailability = true;
        // Reads the flag set just above, so the order of these two lines matters.
        refreshSave();
        core::ProviderContainer* container = &content->m_container;
        // Kept past the catch so that success and failure share the steps below that clear the
        // flag and refresh the button.
        std::exception_ptr failure;
        try {
            std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
            // The hours go first; if that request throws, the rate request is skipped.
            if (daysChanged) co_await service->saveAvailability(trainer_plans::availabilityBody(content->_availability));
            if (rate.kind == trainer_plans::RateInput::Kind::valid) co_await service->setSessionRate(rate.value);
        } catch (...) {
            failure = std::current_exception();
        }
        // With the host gone nobody is left to tell, and content must not be touched, not even to
        // clear its flag.
        if (!host) co_return;
        content->_savingAvailability = false;
        // The flag is cleared even when the sheet has been closed meanwhile, so the next sheet can
        // save; only the button needs the sheet itself.
        if (self) refreshSave();
        if (failure) {
            // The sheet stays open on an error, with the typed values in place for another try.
            showAppToast(host, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}), ToastOptions::errorIf(true));
            co_return;
        }
        if (self) OverlayRoute::pop(self);
        showAppToast(host, AppLang::t(QStringLiteral("Disponibilita salvata")));
    }

private:
    void build() {
        m_column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        m_column->addWidget(ui::text(AppLang::t(QStringLiteral("Disponibilita Settimanale")),
                                     ui::TextStyle::of(18, 700, ClientColors::textPrimary())));
        QLabel* replaces = ui::text(AppLang::t(QStringLiteral("Salvando sostituisci gli orari settimanali già salvati: "
                                                              "accendi tutti i giorni in cui ricevi prenotazioni.")),
                                    ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        replaces->setObjectName(QStringLiteral("availabilityReplaceNote"));
        replaces->setWordWrap(true);
        m_column->addWidget(replaces);
        m_column->addSpacing(px(4));
        for (int i = 0; i < 7; ++i) m_column->addWidget(dayCard(i));
        m_column->addSpacing(px(8));
        m_column->addWidget(rateBlock());
        m_column->addSpacing(px(10));
        QPointer<TrainerAvailabilitySheet> self(this);
        // The press goes through a QPointer, and _save runs detached because a button callback
        // cannot wait for it.
        m_saveButton = new PrimaryButton(AppLang::t(QStringLiteral("Salva Disponibilita")), [self] {
            if (self) platform::runDetached(self->_save());
        });
        m_saveButton->setObjectName(QStringLiteral("availabilitySave"));
        m_saveButton->setFullWidth(true);
        m_column->addWidget(m_saveButton);
        m_column->addStretch(1);
        // Needed at opening too: a save started from an earlier sheet may still be running, and
        // the button then starts in its loading state.
        refreshSave();
    }

    // Builds the row of one weekday, with day from 0 to 6 as the index into _availability. The row
    // has no save step of its own: its handlers write each change straight into the content's
    // week, which _save reads later.
    QWidget* dayCard(int day) {
        auto* card = new AvailabilityDayCard();
        card->setObjectName(QStringLiteral("availabilityDay_%1").arg(day));
        auto* row = new QHBoxLayout(card);
        ui::padding(row, 12, 8);
        row->setSpacing(px(10));
        // This reference is used only while the row is built. The handlers below capture the index
        // and look the slot up again, so they do not hold on to it.
        const trainer_plans::DaySlot& slot = m_content->_availability.at(day);
        auto* toggle = new AppSwitch(slot.enabled);
        toggle->setObjectName(QStringLiteral("availabilityToggle_%1").arg(day));
        row->addWidget(toggle);
        // The name helper is given numbers from 1, so index 0 asks for weekday 1 and index 6 for
        // weekday 7.
        QLabel* name = ui::text(calendar_names::weekday(day + 1, m_english, calendar_names::Form::full, calendar_names::Case::capitalised),
                                ui::TextStyle::of(14, 600, slot.enabled ? ClientColors::textPrimary() : ClientColors::textTertiary()));
        name->setFixedWidth(px(96));
        row->addWidget(name);
        auto* times = new QWidget();
        auto* timeRow = new QHBoxLayout(times);
        timeRow->setContentsMargins(0, 0, 0, 0);
        timeRow->setSpacing(px(6));
        QLineEdit* start = timeField(QStringLiteral("availabilityStart_%1").arg(day), slot.start);
        QLineEdit* end = timeField(QStringLiteral("availabilityEnd_%1").arg(day), slot.end);
        timeRow->addWidget(start);
        timeRow->addWidget(ui::text(QStringLiteral("-"), ui::TextStyle::of(14, 500, ClientColors::textSecondary())));
        timeRow->addWidget(end);
        row->addWidget(times);
        row->addStretch(1);
        // The fields of a day that is off are hidden, not emptied, so switching the day on again
        // brings back its earlier times.
        times->setVisible(slot.enabled);
        TrainerSettingsContent* content = m_content;
        QPointer<QWidget> host = m_host;
        // The handler changes the stored slot and then the switch, the fields and the name colour
        // together. With the host gone it does none of this, so the display cannot run ahead of
        // the data.
        toggle->setOnToggled([content, host, day, toggle, times, name](bool on) {
            if (!host) return;
            content->_availability[day].enabled = on;
            toggle->setOn(on);
            times->setVisible(on);
            ui::TextStyle::of(14, 600, on ? ClientColors::textPrimary() : ClientColors::textTertiary()).apply(name);
        });
        // Connected after timeField has filled in the stored text, so opening the sheet writes
        // nothing back. The text is kept exactly as typed, and availabilityBody gets it at save
        // time.
        QObject::connect(start, &QLineEdit::textChanged, start, [content, host, day](const QString& text) {
            if (host) content->_availability[day].start = text;
        });
        QObject::connect(end, &QLineEdit::textChanged, end, [content, host, day](const QString& text) {
            if (host) content->_availability[day].end = text;
        });
        return card;
    }

    QLineEdit* timeField(const QString& name, const QString& text) {
        QLineEdit* field = settingsDialogField(QString(), text);
        field->setObjectName(name);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(px(72));
        return field;
    }

    // Has three outcomes: overview not read gives a note, rate set by the gym gives a read-only
    // line, and otherwise there is a field. Only the last one writes _rateCtrl, which matches the
    // trainerSetsRate condition in _save; the two must be changed together.
    QWidget* rateBlock() {
        auto* block = new QWidget();
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(6));
        if (!m_rateSetByGym) {
            QLabel* unknown = ui::text(AppLang::t(QStringLiteral("Non riesco a leggere la tariffa 1-a-1: la puoi impostare alla "
                                                                 "prossima apertura.")),
                                       ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
            unknown->setObjectName(QStringLiteral("availabilityRateUnknown"));
            unknown->setWordWrap(true);
            column->addWidget(unknown);
        } else if (*m_rateSetByGym) {
            // A missing rate and a rate of 0 both show the "not set" text; a rate of 50 is shown
            // as a price per hour.
            const QString text = m_rate && *m_rate > 0
                                     ? AppLang::tArgs(QStringLiteral("Tariffa 1-a-1: {r}/h · la decide la palestra"),
                                                      {{QStringLiteral("r"), number_text::priceOfEuros(*m_rate)}})
                                     : AppLang::t(QStringLiteral("Tariffa 1-a-1: non impostata · chiedi al titolare"));
            QLabel* note = ui::text(text, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
            note->setObjectName(QStringLiteral("availabilityRateNote"));
            note->setWordWrap(true);
            column->addWidget(note);
        } else {
            column->addWidget(ui::text(AppLang::t(QStringLiteral("Tariffa Oraria Sessione (€)")),
                                       ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
            QLineEdit* field = settingsDialogField(AppLang::t(QStringLiteral("es. 50.00")), m_content->_rateCtrl);
            field->setObjectName(QStringLiteral("availabilityRateField"));
            // Only a hint for on-screen keyboards. Other text can still be typed or pasted, which
            // is why _save checks the rate itself.
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            TrainerSettingsContent* content = m_content;
            QPointer<QWidget> host = m_host;
            QObject::connect(field, &QLineEdit::textChanged, field, [content, host](const QString& text) {
                if (host) content->_rateCtrl = text;
            });
            column->addWidget(field);
        }
        return block;
    }

    void refreshSave() {
        // The button does not exist until build() has made it, and the host is tested before the
        // flag is read through m_content.
        if (m_saveButton) m_saveButton->setLoading(m_host && m_content->_savingAvailability);
    }

    // Not owned. The handlers and _save check m_host before they follow this pointer.
    TrainerSettingsContent* m_content;
    QPointer<QWidget> m_host;
    std::optional<bool> m_rateSetByGym;
    std::optional<double> m_rate;
    bool m_english = false;
    QVBoxLayout* m_column = nullptr;
    PrimaryButton* m_saveButton = nullptr;
};

// Opens the sheet after making sure the plans overview has been tried. The host is taken before
// the wait, because it is what shows afterwards whether this object may still be used.
QCoro::Task<void> TrainerSettingsContent::_showAvailabilityModal() {
    QPointer<QWidget> host = view();
    // A failed read keeps nothing: the next opening reads the overview again.
    if (!_plansOverview) {
        const bool read = co_await _loadPlansOverview();
        // The result is not needed: whether the read worked is judged below from _plansOverview
        // itself.
        Q_UNUSED(read);
    }
    if (!host) co_return;
    // Both stay empty when the overview could not be read. The sheet still opens and the hours can
    // be edited, but rateBlock shows its note instead of a field.
    std::optional<bool> setByGym;
    std::optional<double> rate;
    if (_plansOverview) {
        setByGym = trainer_plans::rateSetByGym(*_plansOverview);
        rate = trainer_plans::sessionRate(*_plansOverview);
    }
    TrainerSettingsContent* content = this;
    // The builder captures everything by value, the content as a plain pointer, so it does not
    // refer to this function's locals.
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [content, host, setByGym, rate](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new TrainerAvailabilitySheet(content, host, setByGym, rate));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    options.centerOnDesktop = true;
    options.constraints = QSize(560, 820);
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(host, build, background, options);
}
