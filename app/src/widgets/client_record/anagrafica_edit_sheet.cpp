/*
 * Fills a form from two JSON objects, remembers the starting values and sends only the differences
 * to the backend. Editors are filed by key: text and date fields in m_fields, countries in
 * m_countries, dropdown choices in m_selections, with the gender in m_gender. currentValues()
 * folds these into one map, which _buildPayload() compares with m_initial. _save() sends the
 * result and answers through m_close, which the function at the end ties to the sheet's route.
 * While m_saving is set, the buttons, date pickers and gender taps do nothing; refresh() brings
 * m_saving and m_error to the screen.
 */
#include "widgets/client_record/anagrafica_edit_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "models/client_record_sections.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/reply_details.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/client_record_kit.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The letter spacing is set on a copy of the label's font and put back, since QLabel::font()
// cannot be changed in place.
QLabel* anagraficaHeading(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text.toUpper(), 10, 700, record_kit::mutedText(), false, parent);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(0.6));
    l->setFont(f);
    return l;
}

// A missing key and an empty value both become nullopt, which selects the dash in a dropdown.
// currentValues() turns nullopt back into an empty string, so a choice nobody touched still
// compares equal to its start.
std::optional<QString> anagraficaSelectionOf(const QHash<QString, QString>& initial, const QString& key) {
    const QString v = initial.value(key);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

}  // namespace

// The container is kept by reference and has to outlive the sheet. The close callback receives
// true after a save and false otherwise; it may be empty, so it is tested before each call.
AnagraficaEditSheet::AnagraficaEditSheet(core::ProviderContainer& container, QString clientId, const QJsonObject& anagrafica,
                                         const QJsonObject& document, std::function<void(bool)> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_clientId(std::move(clientId)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("anagraficaEditSheet"));
    // The starting values have to be in place before any editor is made: the gender, the
    // selections and the field builders below all read them.
    m_initial = client_record::anagraficaInitial(anagrafica, document);
    m_gender = anagraficaSelectionOf(m_initial, QStringLiteral("gender"));
    // The three dropdown choices are stored even when unset. The dropdowns take their initial
    // value from here, and currentValues() lists these keys whether or not the user opens them.
    for (const char* key : {"province_of_birth", "province", "id_document_type"})
        m_selections.insert(QLatin1String(key), anagraficaSelectionOf(m_initial, QLatin1String(key)));

    // Callbacks given to child widgets hold guarded pointers, which turn null when the sheet is
    // destroyed, so a late call finds nothing to act on instead of a dangling this.
    QPointer<AnagraficaEditSheet> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(6), 0, 0);
    column->setSpacing(0);
    column->addWidget(sheetDragHandle(this), 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(px(20), px(8), px(12), px(8));
    header->setSpacing(px(10));
    header->addWidget(record_kit::icon(QStringLiteral("person-vcard"), 18, AppColors::primary(), this));
    header->addWidget(record_kit::label(QStringLiteral("Modifica anagrafica"), 16, 700, ClientColors::textPrimary(), false, this), 1);
    // Closing is refused during a save: answering false then would tell the caller that nothing
    // changed while the request may still succeed.
    auto* closeButton = new AppCloseButton([self] {
        if (self && !self->m_saving && self->m_close) self->m_close(false);
    }, QStringLiteral("Chiudi"), this);
    closeButton->setObjectName(QStringLiteral("anagraficaClose"));
    m_closeButton = closeButton;
    header->addWidget(closeButton);
    column->addLayout(header);
    column->addWidget(record_kit::divider(this));

    // Only the form scrolls. The header above and the button bar below belong to the outer column,
    // so they stay in view however long the form is.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget();
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(px(20), px(16), px(20), px(24));
    v->setSpacing(px(12));

    m_errorBox = new TintedBox({.fill = QColor(0x1FEF4444), .border = QColor(0x4DEF4444), .borderWidth = 1, .radius = 8}, form);
    m_errorBox->setObjectName(QStringLiteral("anagraficaErrorBox"));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(px(10), px(8), px(10), px(8));
    errorRow->setSpacing(px(8));
    errorRow->addWidget(record_kit::icon(QStringLiteral("exclamation-circle"), 15, QColor(0xFFEF4444), m_errorBox), 0, Qt::AlignTop);
    m_errorLabel = record_kit::label(QString(), 12, 500, QColor(0xFFEF4444), false, m_errorBox);
    m_errorLabel->setObjectName(QStringLiteral("anagraficaError"));
    m_errorLabel->setWordWrap(true);
    errorRow->addWidget(m_errorLabel, 1);
    v->addWidget(m_errorBox);

    // Makes a text field, starts it with the stored value and registers it. Registration is what
    // puts a field in the payload; one that is only added to the layout would be shown but never
    // saved. The key must match the one used in m_initial.
    const auto text = [this, form](const QString& key, IdentityTextField::Options o) {
        auto* f = new IdentityTextField(std::move(o), m_initial.value(key), form);
        f->setObjectName(QStringLiteral("anagrafica_") + key);
        m_fields.insert(key, f);
        return f;
    };
    // The suggestions are an aid, not a restriction: currentValues() reads the text as it stands,
    // so a country outside the list is kept as typed.
    const auto country = [this, form](const QString& key, const QStringList& names, const QString& label, const QString& hint,
                                      const QString& helper) {
        auto* f = new CountryAutocompleteField(names, label, hint, helper, m_initial.value(key), form);
        f->setObjectName(QStringLiteral("anagrafica_") + key);
        m_countries.insert(key, f);
        return f;
    };
    // The dropdown is not registered in a map of widgets. It reports through its callback into
    // m_selections, which therefore holds both the starting choice and the current one.
    const auto province = [this, form](const QString& key, const QString& label) {
        QPointer<AnagraficaEditSheet> s(this);
        auto* d = new ProvinceDropdown(label, kEpsHelperText, m_selections.value(key), [s, key](std::optional<QString> code) {
            if (s) s->setSelection(key, code);
        }, form);
        d->setObjectName(QStringLiteral("anagrafica_") + key);
        return d;
    };
    // Read once, so the limits of both date pickers refer to the day the sheet was built.
    const QDate today = core::currentDate();

    v->addWidget(anagraficaHeading(QStringLiteral("Anagrafica"), form));
    // The date fields open the picker instead of taking typing.
    QPointer<AnagraficaEditSheet> sheet(this);
    auto* birth = new IdentityTextField({.label = QStringLiteral("Data di nascita"), .hint = QStringLiteral("AAAA-MM-GG"), .helper = kEpsHelperText,
                                   .icon = QStringLiteral("calendar3"),
                                   .onTap = [sheet, today] {
                                       // The field is looked up by key at tap time, because this
                                       // callback is created before the widget it belongs to
                                       // exists. The returned task can be dropped: a QCoro task
                                       // starts at once and runs on without its handle. Birth
                                       // dates end at today.
                                       if (sheet) sheet->_pickDate(sheet->textField(QStringLiteral("date_of_birth")), QDate(1900, 1, 1), today);
                                   }},
                                  m_initial.value(QStringLiteral("date_of_birth")), form);
    birth->setObjectName(QStringLiteral("anagrafica_date_of_birth"));
    m_fields.insert(QStringLiteral("date_of_birth"), birth);
    v->addWidget(birth);
    auto* genders = new QHBoxLayout();
    genders->setSpacing(px(8));
    // The two segments know nothing of each other; tapGender() sets both from m_gender. A stored
    // value other than "M" or "F" leaves both unlit, yet stays in m_gender until a tap replaces
    // it.
    m_male = new GenderSegment(QStringLiteral("M"), m_gender == QStringLiteral("M"), [sheet] {
        if (sheet) sheet->tapGender(QStringLiteral("M"));
    }, form);
    m_male->setObjectName(QStringLiteral("anagraficaGenderM"));
    m_female = new GenderSegment(QStringLiteral("F"), m_gender == QStringLiteral("F"), [sheet] {
        if (sheet) sheet->tapGender(QStringLiteral("F"));
    }, form);
    m_female->setObjectName(QStringLiteral("anagraficaGenderF"));
    genders->addWidget(m_male, 1);
    genders->addWidget(m_female, 1);
    v->addLayout(genders);
    v->addWidget(text(QStringLiteral("place_of_birth"), {.label = QStringLiteral("Luogo di nascita (comune)"), .helper = kEpsHelperText,
                                                         .icon = QStringLiteral("geo-alt"), .capitalise = IdentityTextField::Capitalise::words}));
    v->addWidget(province(QStringLiteral("province_of_birth"), QStringLiteral("Provincia di nascita")));
    v->addWidget(country(QStringLiteral("country_of_birth"), client_record::countryNames(), QStringLiteral("Nazione di nascita"),
                         QString::fromUtf8("es. Italia, Romania…"), kEpsHelperText));
    v->addWidget(country(QStringLiteral("nationality"), client_record::nationalityNames(), QStringLiteral("Cittadinanza"),
                         QString::fromUtf8("es. italiana, rumena…"), kEpsHelperText));

    v->addSpacing(px(8));
    v->addWidget(anagraficaHeading(QStringLiteral("Residenza"), form));
    auto* street = new QHBoxLayout();
    street->setSpacing(px(10));
    street->addWidget(text(QStringLiteral("address"), {.label = QStringLiteral("Indirizzo"), .icon = QStringLiteral("geo-alt"),
                                                       .capitalise = IdentityTextField::Capitalise::words}),
                      3);
    street->addWidget(text(QStringLiteral("street_number"), {.label = QString::fromUtf8("N° civico")}), 1);
    v->addLayout(street);
    v->addWidget(text(QStringLiteral("city"), {.label = QStringLiteral("Comune"), .helper = kEpsHelperText, .icon = QStringLiteral("geo-alt"),
                                               .capitalise = IdentityTextField::Capitalise::words}));
    auto* provinceRow = new QHBoxLayout();
    provinceRow->setSpacing(px(10));
    provinceRow->addWidget(province(QStringLiteral("province"), QStringLiteral("Provincia")), 2);
    provinceRow->addWidget(text(QStringLiteral("postal_code"), {.label = QStringLiteral("CAP"), .helper = kEpsHelperText, .maxLength = 5,
                                                                .numeric = true}),
                           1);
    v->addLayout(provinceRow);
    v->addWidget(country(QStringLiteral("country"), client_record::countryNames(), QStringLiteral("Nazione"), QStringLiteral("es. Italia"),
                         QString()));

    v->addSpacing(px(8));
    v->addWidget(anagraficaHeading(QString::fromUtf8("Documento d'identità"), form));
    auto* type = identityDocumentTypeField(QStringLiteral("Tipo documento"), QString(), m_selections.value(QStringLiteral("id_document_type")),
                                           [sheet](std::optional<QString> t) {
                                               if (sheet) sheet->setSelection(QStringLiteral("id_document_type"), t);
                                           },
                                           form);
    type->setObjectName(QStringLiteral("anagrafica_id_document_type"));
    v->addWidget(type);
    v->addWidget(text(QStringLiteral("id_document_number"), {.label = QStringLiteral("Numero documento"),
                                                             .capitalise = IdentityTextField::Capitalise::characters}));
    auto* expiry = new IdentityTextField({.label = QStringLiteral("Scadenza documento"), .hint = QStringLiteral("AAAA-MM-GG"),
                                          .icon = QStringLiteral("calendar3"),
                                          .onTap = [sheet, today] {
                                              // The range starts 365 days back, so a document that
                                              // lapsed within the last year can still be recorded.
                                              if (sheet)
                                                  sheet->_pickDate(sheet->textField(QStringLiteral("id_document_expiry")), today.addDays(-365),
                                                                   QDate(2100, 1, 1));
                                          }},
                                         m_initial.value(QStringLiteral("id_document_expiry")), form);
    expiry->setObjectName(QStringLiteral("anagrafica_id_document_expiry"));
    m_fields.insert(QStringLiteral("id_document_expiry"), expiry);
    v->addWidget(expiry);
    // Takes up spare height below the last field, so the rows stay together at the top when the
    // sheet is taller than the form.
    v->addStretch();
    scroll->setWidget(form);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(px(20), px(10), px(20), px(16));
    bar->setSpacing(px(12));
    m_cancel = new SecondaryButton(QStringLiteral("Annulla"), [sheet] {
        if (sheet && !sheet->m_saving && sheet->m_close) sheet->m_close(false);
    }, this);
    m_cancel->setObjectName(QStringLiteral("anagraficaCancel"));
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button does not test m_saving itself; _save() returns at once when a request is already
    // running.
    m_save = new PrimaryButton(QStringLiteral("Salva"), [sheet] {
        if (sheet) sheet->_save();
    }, this);
    m_save->setObjectName(QStringLiteral("anagraficaSave"));
    m_save->setFullWidth(true);
    bar->addWidget(m_cancel, 1);
    bar->addWidget(m_save, 1);
    column->addWidget(record_kit::divider(this));
    column->addLayout(bar);
    // Runs last because it touches the error box and all three buttons, which must exist by now.
    // With no error set, it hides the box for the first display.
    refresh();
}

// Records the choice without moving the dropdown, which has already changed when it calls this. A
// cleared choice is stored as nullopt rather than removed, so that it counts as a change to empty.
void AnagraficaEditSheet::setSelection(const QString& key, std::optional<QString> value) { m_selections.insert(key, std::move(value)); }

// A second tap on the chosen segment clears it. With "M" chosen, tapping "M" leaves no gender and
// both segments off, while tapping "F" moves the choice over.
void AnagraficaEditSheet::tapGender(const QString& value) {
    if (m_saving) return;
    m_gender = m_gender == value ? std::nullopt : std::optional<QString>(value);
    m_male->setSelected(m_gender == QStringLiteral("M"));
    m_female->setSelected(m_gender == QStringLiteral("F"));
}

// Collects what the form holds now, as plain strings with empty for unset, the same shape as
// m_initial. Typed text is trimmed, so "Roma " counts as "Roma". The keys set up by the
// constructor differ between the sources, so no insert overwrites another.
QHash<QString, QString> AnagraficaEditSheet::currentValues() const {
    QHash<QString, QString> now;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) now.insert(it.key(), it.value()->text().trimmed());
    for (auto it = m_countries.begin(); it != m_countries.end(); ++it) now.insert(it.key(), it.value()->text().trimmed());
    now.insert(QStringLiteral("gender"), m_gender.value_or(QString()));
    for (auto it = m_selections.begin(); it != m_selections.end(); ++it) now.insert(it.key(), it.value().value_or(QString()));
    return now;
}

// An empty object means that nothing changed; _save() relies on this to close without a request.
QJsonObject AnagraficaEditSheet::_buildPayload() const { return client_record::anagraficaChanges(m_initial, currentValues()); }

// Suspends while the picker is open and writes the chosen day into the field. A null field, or a
// save in progress, ends it before anything opens.
QCoro::Task<void> AnagraficaEditSheet::_pickDate(IdentityTextField* field, QDate first, QDate last) {
    if (!field || m_saving) co_return;
    // The sheet or the field may be destroyed while the picker is open, so both are guarded across
    // the suspension and tested before use.
    QPointer<AnagraficaEditSheet> self(this);
    QPointer<IdentityTextField> target(field);
    // The picker opens on the date already in the field; empty or unreadable text gives an invalid
    // QDate, and today is used instead.
    const QDate typed = QDate::fromString(field->text().trimmed(), Qt::ISODate);
    AppDatePickerOptions options;
    options.first = first;
    options.last = last;
    options.initial = typed.isValid() ? typed : core::currentDate();
    QCoro::Task<std::optional<QDate>> picker = showAppDatePicker(this, options);
    const std::optional<QDate> picked = co_await std::move(picker);
    // An empty result means that no day was picked, and the field keeps its old text.
    if (!self || !target || !picked) co_return;
    // Month and day are padded to two digits, so 7 April ends in "-04-07". The Qt::ISODate parsing
    // above needs this form to read the value back next time.
    target->setText(QStringLiteral("%1-%2-%3")
                        .arg(picked->year(), 4, 10, QLatin1Char('0'))
                        .arg(picked->month(), 2, 10, QLatin1Char('0'))
                        .arg(picked->day(), 2, 10, QLatin1Char('0')));
}

// Maps m_error and m_saving onto the widgets. Neither has an effect on screen by itself, so code
// that changes one of them must call this afterwards.
void AnagraficaEditSheet::refresh() {
    m_errorBox->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_save->setLoading(m_saving);
    record_kit::setCloseEnabled(m_closeButton, !m_saving);
    record_kit::setCloseEnabled(m_cancel, !m_saving);
}

// Sends the changes and closes with true, or shows the error and leaves the form open. The entries
// and m_initial stay untouched after a failure, so another attempt builds its payload against the
// same starting values.
QCoro::Task<void> AnagraficaEditSheet::_save() {
    if (m_saving) co_return;
    const QJsonObject body = _buildPayload();
    if (body.isEmpty()) {
        if (m_close) m_close(false);
        co_return;
    }
    QPointer<AnagraficaEditSheet> self(this);
    // Set before the first suspension, so a second tap arriving while the request runs is turned
    // away at the top. Clearing the old error here removes its box during a retry.
    m_saving = true;
    m_error.reset();
    refresh();
    try {
        // The local shared pointer keeps the service alive in the coroutine's frame until the
        // request has finished.
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QCoro::Task<QJsonObject> request = staff->updateClientAnagrafica(m_clientId, body);
        co_await std::move(request);
        // The sheet may have been destroyed during the request; from here on members are reached
        // only if it still exists.
        if (!self) co_return;
        // m_saving is left set after a success, so while the sheet is going away its buttons
        // cannot send or answer a second time.
        if (m_close) m_close(true);
    } catch (...) {
        // A failure can also arrive after the sheet is gone, and then there is nowhere to show it.
        if (!self) co_return;
        // The detail found in the server's reply is preferred; the general message stands in when
        // there is none.
        m_error = replyDetailOf(std::current_exception()).value_or(QStringLiteral("Salvataggio fallito"));
        m_saving = false;
        refresh();
    }
}

// Resumes when the sheet closes. The container is passed on by pointer, not copied, so it must
// live as long as the sheet; the id and the JSON objects are copied into the builder.
QCoro::Task<bool> showAnagraficaEditSheet(QWidget* context, core::ProviderContainer& container, QString clientId, QJsonObject anagrafica,
                                          QJsonObject document) {
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, clientId, anagrafica, document](const DialogRoute<bool>& route) -> QWidget* {
        // This links the two ends: m_close(true) pops the route with true, and that value is what
        // the co_await below yields.
        return new AnagraficaEditSheet(*c, clientId, anagrafica, document, [route](bool saved) { route.pop(saved); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.92, 0.5, 0.95};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    const std::optional<bool> saved = co_await std::move(sheet);
    // A sheet that closes without a value counts as not saved.
    co_return saved.value_or(false);
}
