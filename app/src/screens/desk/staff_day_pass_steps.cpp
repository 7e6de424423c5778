// The day-pass steps of the enrolment wizard: visitor data and entry type,
// the daily waiver, the payment and "Registra ingresso" (the rules are in
// services/staff_day_pass).

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/auth_state.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/desk_money_checks.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "screens/desk/staff_enrolment_dialogs.h"
#include "screens/desk/staff_enrolment_pieces.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "services/staff_day_pass.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/gym/day_pass_settings_sheet.h"
#include "widgets/desk_prompts.h"
#include "widgets/layout.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/desk/turnstile_open_panel.h"
#include "widgets/wrap_layout.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using enrol_ui::enrolDate;
using enrol_ui::enrolField;
using enrol_ui::enrolHeading;
using enrol_ui::enrolNote;
using enrol_ui::enrolTile;

namespace {

// How long the result dialog's turnstile notice stays.
constexpr qint64 kDayTurnstileNoticeMs = 6000;

// Makes the tinted box that the banner, the legal notice, the account card and the payment note
// share: one tone at 10% opacity for the fill and 40% for the one-pixel edge. The tone's own alpha
// is replaced, so a half-transparent colour passed in gives the same result as an opaque one. The
// box is made without a parent, so the caller has to put it in a layout that takes it over.
TintedBox* dayTinted(const QColor& tone, double radius = 14) {
    QColor fill = tone;
    fill.setAlphaF(0.10f);
    QColor edge = tone;
    edge.setAlphaF(0.40f);
    return new TintedBox({.fill = fill, .border = edge, .borderWidth = 1, .radius = radius});
}

// Gives a step's page its column, with the same margins and spacing on the three day-pass steps.
// The layout is installed on the page by its constructor, so the page owns it and must not have
// another layout already. The callers add their own stretch at the end to keep the content at the
// top.
QVBoxLayout* dayPage(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    return column;
}

// The amber of the legal notice's box and icon. The value is written as alpha, red, green, blue;
// this QColor constructor ignores the alpha byte and the colour is opaque.
QColor dayAmber() { return QColor(0xFFF59E0B); }

}  // namespace

// Reads the signed-in user at the moment of the call, so a change of user shows in the wording
// only at the next rebuild. With nobody signed in the answer is false. It picks between the
// owner's and the staff's texts, and in openDayPassSettings between the settings sheet and the
// notes.
bool ClientRegistrationWizard::isOwner() const {
    const AuthState auth = m_container.read(authProvider);
    return auth.user && auth.user->role == QLatin1String("owner");
}

// The state change is done by the function of the same name in the enrolment namespace; without
// the qualifier this would call itself. The page is rebuilt before the load starts, so the step
// appears at once with its loading line. A configuration already held is used as it is, and
// entering again after a failed first load asks for it again.
void ClientRegistrationWizard::enterDayMode() {
    enrolment::enterDayMode(m_state);
    rebuild();
    if (!m_state.dayConfig) platform::runDetached(loadDayPassConfig());
}

// A configuration load still running is not stopped here. Its answer is stored when it comes, but
// loadDayPassConfig rebuilds only in day mode, so the page shown by then is not disturbed.
void ClientRegistrationWizard::leaveDayMode() {
    enrolment::leaveDayMode(m_state);
    rebuild();
}

// Reads prices and waiver into m_state. The request's exception is kept as a value, not passed on,
// because callers start this detached or await it after the settings sheet, and the page shows the
// failure with a way to retry. It also serves as the action of that retry line.
QCoro::Task<void> ClientRegistrationWizard::loadDayPassConfig() {
    QPointer<ClientRegistrationWizard> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> request = service->getDayPassConfig();
        reply = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The wizard can be destroyed or closed while the request runs. This test has to come before
    // any other member is touched; self is tested first because m_closed belongs to the wizard
    // itself.
    if (!self || m_closed) co_return;
    // Null after a successful read, so an earlier failure is forgotten together with its message.
    m_dayConfigFailure = failure;
    if (reply)
        enrolment::applyDayConfig(m_state, *reply);
    else
        m_state.dayConfigFailed = true;  // the held configuration, if any, stays
    // The load may finish after the desk has left day mode; the ordinary enrolment page is then
    // left alone, with whatever is being typed in it.
    if (m_state.dayMode) rebuild();
}

// Opens what the banner's settings button and the legal notice's \"Leggi\" lead to. Without a
// configuration it does nothing, which is why the banner leaves its button out until one is held.
// The owner gets the sheet followed by a fresh read, so the option tiles and the notice follow
// what was saved; other staff get the legal notes, with no read afterwards.
QCoro::Task<void> ClientRegistrationWizard::openDayPassSettings() {
    if (!m_state.dayConfig) co_return;
    QPointer<ClientRegistrationWizard> self(this);
    // A copy, because a load finishing while the sheet or the notes are open may replace the
    // configuration in m_state.
    const QJsonObject config = *m_state.dayConfig;
    if (isOwner()) {
        QCoro::Task<std::optional<QJsonObject>> sheet = showDayPassSettingsSheet(this, m_container, config);
        co_await std::move(sheet);
        if (!self || m_closed) co_return;
        // Saved or not, the configuration is read again.
        QCoro::Task<void> reload = loadDayPassConfig();
        co_await std::move(reload);
        co_return;
    }
    QCoro::Task<void> notes = showDayPassLegalNotes(this, config);
    co_await std::move(notes);
}

// ---- step 0: data and entry type ----------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildDayBanner() {
    // The head of the first step: title, settings and the way out of day mode. Its buttons hold a
    // guarded pointer to the wizard and test it at the tap, as the other callbacks of these pages
    // do, so a tap that arrives after the wizard is gone does nothing.
    TintedBox* box = dayTinted(AppColors::primary());
    box->setObjectName(QStringLiteral("dayBanner"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(10), px(10), px(12));
    column->setSpacing(px(6));
    QPointer<ClientRegistrationWizard> self(this);
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(new AppGlyphIcon(AppIcons::accessGate, 18, AppColors::primary()));
    head->addWidget(enrolHeading(QStringLiteral("Accesso giornaliero"), 14), 1);
    // openDayPassSettings returns at once without a configuration, so the button would be dead
    // while the first load runs or after it failed.
    if (m_state.dayConfig) {
        auto* settings = new AppActionButton(isOwner() ? QStringLiteral("Prezzi e avvertenze") : QStringLiteral("Avvertenze"), [self] {
            if (self) platform::runDetached(self->openDayPassSettings());
        });
        settings->setObjectName(QStringLiteral("daySettings"));
        head->addWidget(settings);
    }
    auto* leave = new AppActionButton(QStringLiteral("Annulla"), [self] {
        if (self) self->leaveDayMode();
    });
    leave->setObjectName(QStringLiteral("dayLeave"));
    head->addWidget(leave);
    column->addLayout(head);
    column->addWidget(enrolNote(QString::fromUtf8("Un giorno in palestra senza iscrizione: i dati essenziali, la liberatoria giornaliera e "
                                                  "l'incasso. Niente account, a meno che non ne abbia già uno da collegare. Compare nel "
                                                  "CRM tra i Giornalieri.")));
    return box;
}

// Stands in for the missing configuration, so buildDayStepData adds it only while none is held. It
// shows a spinner until a load has failed, then a line with the failure kept by loadDayPassConfig
// and that same method as the retry. A failed reload over a held configuration does not bring this
// line up.
QWidget* ClientRegistrationWizard::buildDayConfigLine() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("dayConfigLine"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(8));
    QPointer<ClientRegistrationWizard> self(this);
    if (!m_state.dayConfigFailed) {
        line->addWidget(new KitSpinner(14, AppColors::primary()));
        QLabel* text = enrolNote(QString::fromUtf8("Carico prezzi e liberatoria…"));
        text->setObjectName(QStringLiteral("dayConfigLoading"));
        line->addWidget(text, 1);
    } else {
        addRetryLine(line, m_dayConfigFailure, QStringLiteral("Impostazioni dell'accesso giornaliero non caricate."),
                     QStringLiteral("dayConfig"), &ClientRegistrationWizard::loadDayPassConfig);
    }
    return row;
}

// The reminder to read the legal notes, used on the first step and again on the payment step while
// dayLegalNoticeDue holds. The button takes the same way as the banner's settings button, so the
// owner lands on the settings sheet and other staff on the notes.
QWidget* ClientRegistrationWizard::buildDayLegalNudge() {
    TintedBox* box = dayTinted(dayAmber(), 12);
    box->setObjectName(QStringLiteral("dayLegalNudge"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(12), px(8), px(8), px(8));
    line->setSpacing(px(8));
    line->addWidget(new AppGlyphIcon(AppIcons::warning, 18, dayAmber()), 0, Qt::AlignTop);
    QLabel* text = enrolNote(isOwner() ? QStringLiteral("Prima di vendere ingressi giornalieri leggi le avvertenze legali: per la tua "
                                                        "palestra ci sono punti da chiarire con il consulente.")
                                       : QStringLiteral("Il titolare non ha ancora letto le avvertenze legali sugli ingressi giornalieri."),
                             ClientColors::textPrimary());
    text->setObjectName(QStringLiteral("dayLegalText"));
    line->addWidget(text, 1);
    QPointer<ClientRegistrationWizard> self(this);
    auto* read = new AppActionButton(QStringLiteral("Leggi"), [self] {
        if (self) platform::runDetached(self->openDayPassSettings());
    });
    read->setObjectName(QStringLiteral("dayLegalRead"));
    line->addWidget(read, 0, Qt::AlignVCenter);
    return box;
}

// Builds one tile per option of the configuration. The tiles keep no selection of their own: a tap
// writes the option's id to m_state and rebuilds, and the new tiles read it back from there. An
// option without a price stays visible but gets neither the hand cursor nor a tap action.
QWidget* ClientRegistrationWizard::buildDayOptions() {
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("dayOptions"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* tiles = new QWidget();
    auto* wrap = new WrapLayout(px(8), px(8), tiles);
    wrap->setContentsMargins(0, 0, 0, 0);
    QPointer<ClientRegistrationWizard> self(this);
    for (const QJsonObject& option : enrolment::dayOptions(m_state)) {
        const QJsonValue idValue = option.value(QLatin1StringView("id"));
        const QString id = json::textOf(idValue);
        const bool priced = enrolment::optionPrice(option).has_value();
        // Ids are compared in their text form. An option whose id is missing or null does not
        // count as selected, whatever text textOf gives for it.
        const bool selected = m_state.dayOptionId && *m_state.dayOptionId == id && !idValue.isUndefined() && !idValue.isNull();
        TintedBox* tile = enrolTile(selected);
        tile->setObjectName(QStringLiteral("dayOption"));
        tile->setProperty("optionId", id);
        tile->setProperty("selected", selected);
        auto* texts = new QVBoxLayout(tile);
        texts->setContentsMargins(px(14), px(10), px(14), px(10));
        texts->setSpacing(px(2));
        const QColor ink = selected ? AppColors::primary() : ClientColors::textPrimary();
        texts->addWidget(ui::text(json::textOf(option.value(QLatin1StringView("name"))), ui::TextStyle::of(13.5, 700, ink)));
        QLabel* price = ui::text(enrolment::dayOptionPriceLabel(option),
                                 ui::TextStyle::of(12, 600, selected ? AppColors::primary() : ClientColors::textSecondary()));
        price->setObjectName(QStringLiteral("dayOptionPrice"));
        texts->addWidget(price);
        if (priced) {
            tile->setCursor(Qt::PointingHandCursor);
            // The id is captured by value: the option is a loop variable and is gone by the time
            // of the tap.
            tile->setOnTap([self, id] {
                if (!self) return;
                self->m_state.dayOptionId = id;
                self->rebuild();
            });
        } else {
            // Not for sale yet: dimmed, and taps do nothing.
            auto* dim = new QGraphicsOpacityEffect(tile);
            dim->setOpacity(0.55);
            tile->setGraphicsEffect(dim);
        }
        wrap->addWidget(tile);
    }
    column->addWidget(tiles);
    // The owner is pointed to the button in the banner above; other staff cannot set a price from
    // here and are told who can.
    if (enrolment::dayPriceHintDue(m_state)) {
        QLabel* hint = enrolNote(isOwner() ? QString::fromUtf8("Nessun prezzo ancora: impostalo da «Prezzi e avvertenze» qui sopra.")
                                           : QStringLiteral("Nessun prezzo ancora: lo imposta il titolare dal modulo Accesso giornaliero."),
                                 ClientColors::danger());
        hint->setObjectName(QStringLiteral("dayPriceHint"));
        column->addWidget(hint);
    }
    return holder;
}

// Lets the desk find an earlier visitor and copy the data into the form. The query, the rows and
// the progress mark all live in m_state, so they survive the rebuilds that replace these widgets.
// The query field gets an empty change callback, so typing a search does not call changed() as the
// visitor's own fields do.
QWidget* ClientRegistrationWizard::buildDayVisitorSearch() {
    TintedBox* card = enrolTile();
    card->setObjectName(QStringLiteral("dayVisitorCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(14), px(10), px(14), px(12));
    column->setSpacing(px(8));
    QPointer<ClientRegistrationWizard> self(this);
    IdentityTextField* query = enrolField({.label = QString::fromUtf8("Già venuto/a? Cerca per cognome o telefono")},
                                          &m_state.dayVisitorQuery, {}, QStringLiteral("dayVisitorQuery"));
    column->addLayout(searchLine(query, QStringLiteral("dayVisitorSearch"), m_state.dayVisitorSearching,
                                 &ClientRegistrationWizard::searchDayVisitors));
    for (const QJsonObject& visitor : m_state.dayVisitorResults) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("dayVisitorRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, px(2), 0, px(2));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(ui::text(enrolment::dayVisitorName(visitor), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
        QLabel* meta = enrolNote(enrolment::dayVisitorLine(visitor));
        meta->setObjectName(QStringLiteral("dayVisitorLine"));
        texts->addWidget(meta);
        line->addLayout(texts, 1);
        // The visitor is copied into the button's callback, so the tap does not depend on the
        // result list, which may have changed by then. useDayVisitor gets a reference to that copy
        // and must finish with it before its rebuild, which may remove this button.
        auto* use = new AppActionButton(QStringLiteral("Usa i dati"), [self, visitor] {
            if (self) self->useDayVisitor(visitor);
        });
        use->setObjectName(QStringLiteral("dayVisitorUse"));
        line->addWidget(use);
        column->addWidget(row);
    }
    // Shown only once a search has been answered. Before the first search, or when the first one
    // failed, an empty list says nothing about earlier visits.
    if (m_state.dayVisitorSearched && m_state.dayVisitorResults.isEmpty()) {
        QLabel* none = enrolNote(QStringLiteral("Nessun ingresso precedente con questi dati."));
        none->setObjectName(QStringLiteral("dayVisitorNone"));
        column->addWidget(none);
    }
    return card;
}

// Runs the search for the trimmed query. Blanks at the ends do not count towards the minimum: \" R
// \" has one character left and is refused, \"Ro\" is sent. The counter and the progress flag are
// handed to runSearch, which is what lets useDayVisitor cancel the effect of a search still
// running.
QCoro::Task<void> ClientRegistrationWizard::searchDayVisitors() {
    const QString text = m_state.dayVisitorQuery.trimmed();
    if (text.size() < 2) {
        toast(QStringLiteral("Scrivi almeno due lettere o cifre"), true);
        co_return;
    }
    const std::optional<SearchAnswer> answer =
        co_await runSearch(&m_dayVisitorSearch, &m_state.dayVisitorSearching, &StaffService::searchDayVisitors, text);
    // The lines below touch the wizard without a test of their own, so this return is the guard
    // after the wait: without an answer nothing of the state is changed and no rebuild is made.
    if (!answer) co_return;
    // On a failure the rows of the previous search and the searched mark stay as they were, and
    // the desk gets a toast with the reason. The rebuild below follows in both cases.
    if (answer->rows) {
        m_state.dayVisitorResults = *answer->rows;
        m_state.dayVisitorSearched = true;
    } else {
        toast(QStringLiteral("Ricerca non riuscita: ") + answer->failure, true);
    }
    rebuild();
}

void ClientRegistrationWizard::useDayVisitor(const QJsonObject& visitor) {
    enrolment::useDayVisitor(m_state, visitor);
    // A search still running would bring its rows back over the copied data.
    ++m_dayVisitorSearch;
    // The search overtaken by the new count no longer speaks for this page, so its progress mark
    // is taken off here, before the rebuild draws the search line again.
    m_state.dayVisitorSearching = false;
    rebuild();
}

// Shows either a single button offering the link or, once that is tapped, a card with the account
// search. dayLinkAccount decides which, and both buttons change it and rebuild.
QWidget* ClientRegistrationWizard::buildDayAccountLink() {
    QPointer<ClientRegistrationWizard> self(this);
    if (!m_state.dayLinkAccount) {
        auto* offer = new AppActionButton(QStringLiteral("Ha già un account Movara Fit? Collegalo"), [self] {
            if (!self) return;
            self->m_state.dayLinkAccount = true;
            self->rebuild();
        });
        offer->setObjectName(QStringLiteral("dayLinkOffer"));
        offer->setIcon(AppIcons::profile);
        return offer;
    }
    TintedBox* card = dayTinted(QColor(0xFFA78BFA));
    card->setObjectName(QStringLiteral("dayLinkCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(14), px(10), px(10), px(12));
    column->setSpacing(px(8));
    auto* head = new QHBoxLayout();
    head->addWidget(enrolHeading(QStringLiteral("Account Movara Fit da collegare"), 14), 1);
    // Taking the link away also drops the chosen account, the rows and the search message.
    // Otherwise the card, when opened again, would come up with the old choice still made.
    auto* remove = new AppActionButton(QStringLiteral("Togli"), [self] {
        if (!self) return;
        self->m_state.dayLinkAccount = false;
        self->m_state.selectedAccount.reset();
        self->m_state.accountResults.clear();
        self->m_state.accountSearchMessage.reset();
        self->rebuild();
    });
    remove->setObjectName(QStringLiteral("dayLinkRemove"));
    head->addWidget(remove);
    column->addLayout(head);
    column->addWidget(enrolNote(QStringLiteral("L'ingresso di oggi e la ricevuta restano sul suo account; l'iscrizione alla sua palestra non cambia.")));
    // Adds the day-pass wording to each account row. Membership of this gym is tested first, so an
    // account with both flags true reads as a member here and not as enrolled elsewhere. The flags
    // must be JSON true: a missing field, 1 or the text \"true\" sets no status.
    addAccountPicker(column, QStringLiteral("dayAccount"), [](enrol_ui::EnrolAccountRow& spec, const QJsonObject& account) {
        spec.statusName = QStringLiteral("dayAccountStatus");
        if (account.value(QLatin1StringView("is_member_of_this_gym")) == QJsonValue(true))
            spec.status = QStringLiteral("Già membro di questa palestra");
        else if (account.value(QLatin1StringView("has_gym")) == QJsonValue(true))
            spec.status = QStringLiteral("Iscritto a un'altra palestra: l'ingresso di oggi va sul suo account");
    });
    return card;
}

// Builds the first step from m_state. The fields are given the addresses of m_state's members, so
// what is typed outlives the widgets and the page can be rebuilt at a tap without losing it; those
// members must therefore outlive the page. The loading line and the legal notice take room only
// when they are due.
QWidget* ClientRegistrationWizard::buildDayStepData() {
    auto* page = new QWidget();
    QVBoxLayout* column = dayPage(page);
    QPointer<ClientRegistrationWizard> self(this);
    // Typing goes through changed(), while the taps on tiles and chips call rebuild(). The fields
    // do not ask for a rebuild themselves, as that would replace the field being typed in.
    const auto touched = [self] {
        if (self) self->changed();
    };
    using Cap = IdentityTextField::Capitalise;
    column->addWidget(buildDayBanner());
    if (!m_state.dayConfig) column->addWidget(buildDayConfigLine());
    if (enrolment::dayLegalNoticeDue(m_state)) column->addWidget(buildDayLegalNudge());
    column->addWidget(buildDayVisitorSearch());
    column->addWidget(enrolField({.label = QStringLiteral("Cognome *"), .capitalise = Cap::words}, &m_state.lastName, touched,
                                 QStringLiteral("dayLastName")));
    column->addWidget(enrolField({.label = QStringLiteral("Nome *"), .capitalise = Cap::words}, &m_state.firstName, touched,
                                 QStringLiteral("dayFirstName")));
    column->addWidget(enrolField({.label = QStringLiteral("Data di nascita *"), .hint = QStringLiteral("AAAA-MM-GG"),
                                  .helper = QStringLiteral("Solo maggiorenni: per un minore serve la registrazione completa"),
                                  .onTap = birthDatePicker(QDate(1995, 1, 1))},
                                 &m_state.birthDate, touched, QStringLiteral("dayBirthDate")));
    column->addWidget(enrolField({.label = QStringLiteral("Numero di telefono *")}, &m_state.phone, touched, QStringLiteral("dayPhone")));
    column->addWidget(enrolHeading(QStringLiteral("Tipo di ingresso"), 14));
    column->addWidget(buildDayOptions());
    column->addWidget(enrolHeading(QStringLiteral("Facoltativi"), 14));
    column->addWidget(enrolNote(QStringLiteral("Solo quello che serve: e-mail per la ricevuta, documento per identificare chi firma, codice "
                                               "fiscale se la palestra lo tessera.")));
    column->addWidget(enrolField({.label = QStringLiteral("Email")}, &m_state.email, touched, QStringLiteral("dayEmail")));
    auto* docs = new QWidget();
    auto* docRow = new WrapLayout(px(8), px(8), docs);
    docRow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [code, label] : {std::pair{"carta_identita", "Carta d'identità"}, std::pair{"passaporto", "Passaporto"},
                                      std::pair{"patente", "Patente"}}) {
        const QString c = QString::fromLatin1(code);
        // At most one document type is held. Tapping the selected chip clears it, tapping another
        // replaces it, and the number field further down is there only while a type is chosen,
        // which is why the tap has to rebuild.
        const bool selected = m_state.idDocType == c;
        TintedBox* chip = enrolTile(selected);
        chip->setObjectName(QStringLiteral("dayDoc_") + c);
        chip->setProperty("selected", selected);
        chip->setCursor(Qt::PointingHandCursor);
        auto* inner = new QHBoxLayout(chip);
        inner->setContentsMargins(px(12), px(6), px(12), px(6));
        inner->addWidget(ui::text(QString::fromUtf8(label),
                                  ui::TextStyle::of(12.5, 600, selected ? AppColors::primary() : ClientColors::textSecondary())));
        chip->setOnTap([self, c] {
            if (!self) return;
            if (self->m_state.idDocType == c)
                self->m_state.idDocType.reset();
            else
                self->m_state.idDocType = c;
            self->rebuild();
        });
        docRow->addWidget(chip);
    }
    column->addWidget(docs);
    if (m_state.idDocType)
        column->addWidget(enrolField({.label = QStringLiteral("Numero del documento"), .capitalise = Cap::characters}, &m_state.idDocNumber,
                                     touched, QStringLiteral("dayDocNumber")));
    column->addWidget(enrolField({.label = QStringLiteral("Codice fiscale"), .capitalise = Cap::characters, .maxLength = 16},
                                 &m_state.fiscalCode, touched, QStringLiteral("dayFiscalCode")));
    // The open card has no alignment and fills the width of the column; the offer button is
    // aligned left and keeps its own width.
    column->addWidget(buildDayAccountLink(), 0, m_state.dayLinkAccount ? Qt::Alignment() : Qt::AlignLeft);
    column->addStretch();
    return page;
}

// ---- step 1: the daily waiver ---------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildDayStepWaiver() {
    // Shows the waiver filled in from m_state above the signature card. It is made again from the
    // state at each build, so after a change to the data on the first step the text shown here
    // follows it.
    auto* page = new QWidget();
    QVBoxLayout* column = dayPage(page);
    column->addWidget(enrolHeading(QStringLiteral("Liberatoria giornaliera")));
    column->addWidget(enrolNote(QStringLiteral("Il testo per chi entra un giorno: dichiarazione sullo stato di salute, rischi, regole, privacy. "
                                               "Due firme: la seconda approva le clausole limitative.")));
    TintedBox* textCard = enrolTile();
    auto* textColumn = new QVBoxLayout(textCard);
    textColumn->setContentsMargins(px(14), px(12), px(14), px(12));
    textColumn->addWidget(enrolHeading(QStringLiteral("Testo della liberatoria"), 14));
    auto* scroll = new QScrollArea();
    scroll->setFixedHeight(px(160));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ui::clearScrollBackground(scroll);
    const QString filled = enrolment::waiverForSigning(m_state);
    // Whether the waiver text is held decides between the text and the loading word, not whether
    // the filled text is empty. A held but blank waiver therefore shows as blank, not as loading
    // for ever.
    QLabel* text = enrolNote(m_state.dayWaiverText ? filled : QStringLiteral("Caricamento..."), ClientColors::textPrimary());
    text->setObjectName(QStringLiteral("dayWaiverText"));
    // A QLabel otherwise guesses whether its text is rich text. The waiver is to be read exactly
    // as written, so a \"<\" in it or in a filled-in name must show as a character and not start a
    // tag.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(text);
    textColumn->addWidget(scroll);
    column->addWidget(textCard);
    // The first argument is true only with a waiver held and something other than blanks in the
    // filled text, so that no signature is asked for under a loading word or an empty page.
    column->addWidget(buildSignatureCard(m_state.dayWaiverText.has_value() && !filled.trimmed().isEmpty(),
                                         QStringLiteral("Passa il dispositivo al cliente, o fagli firmare dal telefono con il QR.")));
    column->addStretch();
    return page;
}

// ---- step 2: payment ------------------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildDayStepPayment() {
    // Builds the last step before the entry is recorded: the summary rows, the payment method when
    // there is something to pay, and what happens at the gate. The figures come from m_state
    // through daySummaryRows, and submitDayPass takes its price from the same state through
    // dayPrice.
    auto* page = new QWidget();
    QVBoxLayout* column = dayPage(page);
    QPointer<ClientRegistrationWizard> self(this);
    column->addWidget(enrolHeading(QStringLiteral("Riepilogo")));
    TintedBox* tile = enrolTile();
    tile->setObjectName(QStringLiteral("daySummary"));
    auto* rows = new QVBoxLayout(tile);
    rows->setContentsMargins(px(14), px(12), px(14), px(12));
    rows->setSpacing(px(8));
    for (const enrolment::DaySummaryRow& r : enrolment::daySummaryRows(m_state)) {
        auto* line = new QHBoxLayout();
        line->addWidget(ui::text(r.label, ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
        line->addStretch();
        QLabel* v = ui::text(r.value, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
        v->setObjectName(QStringLiteral("daySum_") + r.key);
        v->setAlignment(Qt::AlignRight);
        line->addWidget(v);
        rows->addLayout(line);
    }
    column->addWidget(tile);
    // A missing price counts as 0, so an entry at 0 shows no payment methods and one at 10 does.
    // submitDayPass uses the same limit before asking whether the money was received.
    if (enrolment::dayPrice(m_state).value_or(0) > 0) {
        column->addWidget(enrolHeading(QStringLiteral("Metodo di pagamento"), 14));
        column->addLayout(paymentMethodTiles(QStringLiteral("dayPay_"), QStringLiteral("pos")));
    }
    TintedBox* note = dayTinted(AppColors::primary(), 12);
    auto* noteLine = new QHBoxLayout(note);
    noteLine->setContentsMargins(px(12), px(8), px(12), px(8));
    noteLine->setSpacing(px(8));
    noteLine->addWidget(new AppGlyphIcon(AppIcons::accessGate, 18, AppColors::primary()), 0, Qt::AlignTop);
    noteLine->addWidget(enrolNote(QString::fromUtf8("Niente QR: il cliente entra dal banco (se c'è un tornello lo apri dalla conferma). La "
                                                    "ricevuta parte come per gli altri incassi al banco."),
                                  ClientColors::textPrimary()),
                        1);
    column->addWidget(note);
    if (enrolment::dayLegalNoticeDue(m_state)) column->addWidget(buildDayLegalNudge());
    column->addStretch();
    return page;
}

// ---- submission ------------------------------------------------------------------------------------------------

namespace {

// Shows the recorded entry and, in the same dialog, the panel that opens a turnstile; it ends when
// the dialog closes. The host is a guarded pointer and the reply and name are taken by value,
// since the caller's own copies need not last through the wait. The container is a reference and
// has to outlive the dialog.
QCoro::Task<void> showDayPassResult(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply, QString fullName) {
    if (!host) co_return;
    const enrolment::DayPassResultText lines = enrolment::dayPassResultText(reply, fullName);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("dayResult"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QLabel* headline = ui::text(lines.headline, ui::TextStyle::of(14.5, 700, ClientColors::textPrimary()));
    headline->setWordWrap(true);
    headline->setObjectName(QStringLiteral("dayResultHeadline"));
    column->addWidget(headline);
    QLabel* visits = enrolNote(lines.visits, ClientColors::textPrimary());
    visits->setObjectName(QStringLiteral("dayResultVisits"));
    column->addWidget(visits);
    QLabel* account = enrolNote(lines.account);
    account->setObjectName(QStringLiteral("dayResultAccount"));
    column->addWidget(account);
    // Both callbacks of the panel hold a copy of this shared pointer, so the service stays alive
    // for as long as the panel may call it.
    std::shared_ptr<StaffService> service = container.read(staffServiceProvider);
    auto* turnstiles = new TurnstileOpenPanel([service]() { return service->getTurnstiles(); },
                                              [service](QString deviceId) { return service->openTurnstile(deviceId); },
                                              kDayTurnstileNoticeMs);
    turnstiles->setObjectName(QStringLiteral("dayResultTurnstiles"));
    bindTurnstileOpenRight(turnstiles, container);
    column->addWidget(turnstiles);
    turnstiles->start();
    AppDialogOptions<bool> options;
    // A tap outside closes the dialog just as OK does. The result is not looked at, because the
    // entry is already recorded and there is nothing left to decide.
    options.barrierDismissible = true;
    options.maxWidth = 480;
    options.leading = new AppGlyphIcon(AppIcons::tickCircle, 22, ClientColors::success());
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("dayResultOk"));
        return QList<QWidget*>{ok};
    };
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(host.data(), QStringLiteral("Ingresso registrato"), body, options);
    co_await std::move(dialog);
}

}  // namespace

// Records the entry in this order: refusals, the question about money received by hand, the form
// and its key, then sending, or checking when an earlier outcome is unknown. An answer that is not
// confirmed gives the wizard back to the desk; a confirmed one closes it and goes on at the host.
QCoro::Task<void> ClientRegistrationWizard::submitDayPass() {
    // busy stops a second tap from starting another submission while the first one waits. The
    // refusals here and below come before busy is set, so they can return without restoring
    // anything.
    if (m_state.busy || refusedWhileUnsettled()) co_return;
    if (const std::optional<QString> refusal = enrolment::daySubmitRefusal(m_state)) {
        toast(*refusal, true);
        co_return;
    }
    // From the first wait on, the wizard may be gone. These locals, and the values computed later,
    // are what the rest works with; members are touched again only where the wizard is known to be
    // there still. The host serves as parent for the dialogs and toasts that may outlast the
    // wizard.
    QPointer<ClientRegistrationWizard> self(this);
    QPointer<QWidget> host = m_host;
    core::ProviderContainer& container = m_container;
    // Set before the first wait. Each later return that leaves the wizard open has to clear it and
    // refresh the frame, or the buttons would stay blocked.
    m_state.busy = true;
    refreshFrame();
    const double price = enrolment::dayPrice(m_state).value_or(0);
    // The question is for a first sending with something to pay. While an outcome is unknown the
    // next press only checks what was sent, so asking again whether the money was received could
    // suggest a second payment.
    if (price > 0 && !m_state.outcomeUnknown) {
        const auto info = container.read(staffGymInfoProvider);
        const QString mode = enrolment::paymentMode(info.hasValue() ? std::optional<QJsonObject>(info.value()) : std::nullopt);
        if (mode == QLatin1String("manual")) {
            const std::optional<QJsonObject> option = enrolment::dayOption(m_state);
            const QString name = option ? json::textOf(option->value(QLatin1StringView("name"))) : QString();
            // The amount is rounded to whole cents, not cut: 19.99 * 100.0 comes out slightly
            // below 1999 in floating point and would be cut to 1998.
            QCoro::Task<bool> confirm = showManualPaymentConfirmation(host ? host.data() : this, enrolment::fullName(m_state),
                                                                      QString::fromUtf8("Accesso giornaliero · ") + name,
                                                                      enrolment::methodLabel(m_state.paymentMethod), qRound64(price * 100.0));
            const bool received = co_await std::move(confirm);
            if (!self || m_closed) co_return;
            // The money was not confirmed as received. Nothing has been sent and no key has been
            // kept yet, so giving the wizard back is enough.
            if (!received) {
                m_state.busy = false;
                refreshFrame();
                co_return;
            }
        }
    }
    // The form is frozen here: the key, the request and the facts are all made from this copy, so
    // they agree with each other even if the state changes during the wait.
    const QJsonObject body = enrolment::dayPassForm(m_state).toJson();
    // This name also goes into the key below, in lower case, and the phone goes in trimmed:
    // different capitals or blanks around the number still give the same key, while another option
    // or the next day gives a new one.
    const QString fullName = enrolment::fullName(m_state);
    // One key for this visitor's entry of today, kept in the session until the
    // backend answered for good: a sending again after a lost reply (also from
    // a wizard opened again) is answered with the entry already recorded.
    const QString formIntent = QStringLiteral("daypass/") + core::currentDate().toString(Qt::ISODate) + QLatin1Char('/') +
                               fullName.toLower() + QLatin1Char('/') + m_state.phone.trimmed() + QLatin1Char('/') +
                               json::textOf(body.value(QLatin1StringView("option_id")));
    // Held as a shared pointer for the whole method, because sendOrVerify gets the bare pointer
    // and uses it across a wait in which the wizard may go away.
    std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
    // "Verifica": today's entries are read for the one sent under the key,
    // even if the visitor's data or the option was edited since; only an
    // entry shown as not recorded is offered again.
    const bool verifying = m_state.outcomeUnknown;
    // The key that was sent wins over the one made from the form. If option 3 was sent, the reply
    // was lost and the desk then picked option 5, the form's key ends in 5, but the check still
    // looks for the entry under the key ending in 3.
    const QString intent = verifying && m_sentIntent ? *m_sentIntent : formIntent;
    // Remembered before the request goes out, so that a lost reply leaves the wizard knowing which
    // key to check. It is dropped below as soon as the outcome is settled.
    m_sentIntent = intent;
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    money_intents::Answer answer;
    if (verifying) {
        // What was sent, not the form as edited since.
        const std::optional<MoneyIntentStore::Intent> held = intents->find(intent);
        // The stored body is the one to look for among today's entries. If the store no longer
        // holds the key, the form as it is now is the best description left.
        const QJsonObject sent = held ? held->body : body;
        QCoro::Task<money_intents::Answer> checking =
            verifyOrAsk(host ? host.data() : this, intents, intent, desk_money::dayPassReads(api, sent), desk_money::dayPassQuestion(sent));
        answer = co_await std::move(checking);
        // An entry found by reading is not the reply of a sending. It is combined with what was
        // sent into such a reply, so that the result dialog and the receipt below need not know
        // which way the answer came.
        if (answer.confirmed() && answer.fromReads) answer.reply = desk_money::dayPassReply(answer.reply, sent);
    } else {
        money_intents::Facts facts;
        facts.what = QStringLiteral("Ingresso giornaliero: ") + json::textOf(body.value(QLatin1StringView("option_name")));
        facts.member = fullName;
        facts.amountCents = qRound64(price * 100.0);
        facts.method = enrolment::methodLabel(m_state.paymentMethod);
        QCoro::Task<money_intents::Answer> request = money_intents::sendOrVerify(
            api, intents.get(), false, QStringLiteral("/api/staff/day-pass"), intent, body, desk_money::dayPassReads(api, body), facts);
        answer = co_await std::move(request);
    }
    // Covers both an outcome still unknown and one settled as not recorded. The wizard, if it is
    // still open, becomes usable again; the message is shown in either case as long as the host
    // exists.
    if (!answer.confirmed()) {
        if (self && !m_closed) {
            m_state.busy = false;
            // This flag steers the next press: while it is true submitDayPass checks and does not
            // send. With a settled answer the flag goes false and the key is dropped, so the next
            // press sends the form as it then stands.
            m_state.outcomeUnknown = answer.unknown();
            if (!answer.unknown()) m_sentIntent.reset();
            refreshFrame();
        }
        const QString message = money_intents::unconfirmedMessage(
            answer, verifying, {QStringLiteral("ingresso"), QStringLiteral("Registra ingresso"), false});
        // The toast is placed on the host and not on the wizard, so the desk learns the outcome
        // even after closing the wizard. It has the error look unless the answer says that nothing
        // was applied.
        if (host) showAppToast(host.data(), message, ToastOptions::errorIf(!answer.notApplied()));
        co_return;
    }
    const QJsonObject reply = answer.reply;
    // The outcome is known, so neither the check nor its key may carry over to another submission.
    if (self && !m_closed) {
        m_state.outcomeUnknown = false;
        m_sentIntent.reset();
    }
    // The visitor has paid: whatever happened to the wizard meanwhile, the
    // host refreshes its lists, shows the result and prints the receipt.
    if (self && !m_closed) closeWizard();
    // closeWizard() has run by now if the wizard was still open, so this goes on with locals alone
    // and touches no member.
    QCoro::Task<void> finish = finishDayPassOnHost(host, container, reply, fullName);
    co_await std::move(finish);
}

// The part after a recorded entry that does not need the wizard, which is why it is a free
// function with its own copies of the reply and the name. The order is lists, result dialog,
// receipt: printing starts once the dialog has been closed.
QCoro::Task<void> finishDayPassOnHost(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply, QString fullName) {
    // Done before the host is tested: the entry exists whether or not its page does, and the
    // check-ins, members and owner's figures read earlier are out of date either way.
    container.invalidate(staffCheckinsProvider);
    container.invalidate(staffMembersProvider);
    container.invalidate(ownerCrmBundleProvider);
    container.invalidate(ownerDashboardBundleProvider);
    if (!host) co_return;
    QCoro::Task<void> result = showDayPassResult(host, container, reply, fullName);
    co_await std::move(result);
    // The dialog can stay open for a long time and the host may go meanwhile, so it is tested
    // again before it is used for printing.
    if (!host) co_return;
    QCoro::Task<void> print = autoPrintRicevuta(host, container, reply);
    co_await std::move(print);
}
