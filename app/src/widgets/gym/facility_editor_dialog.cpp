/*
 * Creates or edits one facility of a gym in a two-part form. showFacilityEditor loads the plans
 * and opens the dialog; FacilityEditor fills its fields through formOf, and on saving reads them
 * back with form, checks them with validationError and builds the request with saveBody. A new
 * facility first gets an activity type of the same name from categoryFor, and a picked photo is
 * uploaded last, once the facility has an id. setSaving locks the form and the dialog while
 * requests run. The editor can be destroyed during a wait, so the save works on local copies and
 * checks a guarded pointer before touching the widget again.
 */
#include "widgets/gym/facility_editor_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/gym_image_upload.h"
#include "services/owner_service.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/dialog_close_control.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/choice_chip_flow.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/scroll_into_view.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace facility_editor {

namespace {

// A refusal of ours whose text goes under the form as it is.
class FacilitySaveRefused : public std::runtime_error {
public:
    // The text is stored as UTF-8 and errText reads it back as UTF-8, so accented letters survive
    // the trip through what().
    explicit FacilitySaveRefused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A stored number as the field shows it ("60", "12.5"); a text as it is; else empty.
QString facilityNumberText(const QJsonValue& v) {
    // Fifteen significant digits hide the binary tail of a double: a stored 0.1 + 0.2 shows as
    // "0.3", and 60 shows without a decimal point.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isString()) return v.toString();
    return {};
}

// The whole trimmed text must be an integer: " 60 " gives 60, while "12.5", "60 min" and an empty
// text give none. The sign is accepted here, so callers check the range themselves.
std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Stored names are trimmed and compared without regard to case, but the name passed in is only
// lowered, so it must arrive trimmed; _save takes it from saveBody, which trims it. A match
// without a usable id is skipped and the search goes on to a later type of the same name.
std::optional<QString> typeIdNamed(const QList<QJsonObject>& types, const QString& name) {
    const QString wanted = name.toLower();
    for (const QJsonObject& t : types) {
        if (t.value(QLatin1String("name")).toString().trimmed().toLower() != wanted) continue;
        const std::optional<QString> id = json::optId(t, QLatin1String("id"));
        if (id && !id->isEmpty()) return id;
    }
    return std::nullopt;
}

}  // namespace

// Without a record the form keeps its defaults, which is how a new facility starts.
Form formOf(const std::optional<QJsonObject>& record) {
    Form f;
    if (!record) return f;
    const QJsonObject& r = *record;
    f.name = r.value(QLatin1String("name")).toString();
    // An absent key leaves the default duration in place, whereas a stored null gives an empty
    // field.
    if (r.contains(QLatin1String("slot_duration"))) f.duration = facilityNumberText(r.value(QLatin1String("slot_duration")));
    const QJsonValue price = r.value(QLatin1String("price_per_slot"));
    // A numeric price of 0 is not written into the field, so the form does not show a free
    // facility as "0".
    if (!(price.isDouble() && price.toDouble() == 0)) f.price = facilityNumberText(price);
    f.capacity = facilityNumberText(r.value(QLatin1String("max_participants")));
    // Comparing with a JSON true means that 1, "true" and null all read as off.
    f.requiresBooking = r.value(QLatin1String("requires_booking")) == QJsonValue(true);
    f.planRestricted = r.value(QLatin1String("plan_restricted")) == QJsonValue(true);
    f.linkedCorsi = r.value(QLatin1String("linked_calendar")) == QJsonValue(QStringLiteral("corsi"));
    for (const QJsonValue& id : r.value(QLatin1String("included_plan_ids")).toArray()) {
        // Ids are compared as text from here on, and a repeated id is kept once. The first
        // occurrence fixes its place in the list.
        const QString text = json::textOf(id);
        if (!f.plans.contains(text)) f.plans.append(text);
    }
    return f;
}

// The amount is in whole euros and is added when positive, so a plan without a price, or one at 0,
// shows its name alone. A plan without a text name is called "Piano".
QString planChipLabel(const QJsonObject& plan) {
    const QJsonValue name = plan.value(QLatin1String("name"));
    QString label = name.isString() ? name.toString() : QStringLiteral("Piano");
    const double price = json::numberOr(plan, QLatin1String("price"));
    const std::optional<qint64> euros = json::roundedInt64(price);
    if (euros && *euros > 0) label += QStringLiteral(" · ") + number_text::wholePrice(*euros);
    return label;
}

// Returns the first problem found in the order of the checks, so one message shows at a time.
// Price, duration and capacity may be empty; the name may not. saveBody relies on this having
// passed, because its own fallbacks would quietly replace unreadable text.
std::optional<QString> validationError(const Form& form) {
    if (form.name.trimmed().isEmpty()) return QStringLiteral("Scrivi il nome della struttura.");
    const QString price = form.price.trimmed();
    if (!price.isEmpty()) {
        // Read digit by digit, at most two decimals; a price below 0 is no price.
        const std::optional<qint64> cents = money::centsFromText(price);
        if (!cents || *cents < 0) return QStringLiteral("Il prezzo non è un numero valido.");
    }
    const QString slot = form.duration.trimmed();
    if (!slot.isEmpty()) {
        const std::optional<qint64> minutes = wholeNumber(slot);
        // A slot lasts from 1 minute to a full day: "1440" passes, "0" and "1441" are refused.
        if (!minutes || *minutes <= 0 || *minutes > 24 * 60) return QStringLiteral("La durata del turno non è valida.");
    }
    // A capacity that is not a whole number would reach the backend as null
    // and remove the stored limit: it is refused instead.
    const QString capacity = form.capacity.trimmed();
    if (!capacity.isEmpty()) {
        const std::optional<qint64> n = wholeNumber(capacity);
        // Zero is an accepted capacity, and the upper limit of 100000 is itself still valid.
        if (!n || *n < 0 || *n > 100000) return QStringLiteral("La capienza non è valida.");
    }
    if (form.planRestricted && form.plans.isEmpty())
        return QStringLiteral("Per \"Solo coi piani inclusi\" scegli almeno un piano.");
    return std::nullopt;
}

// Expects a form that validationError has accepted. The fallbacks then serve the empty fields: no
// duration is sent as 60 minutes and no price as 0.
QJsonObject saveBody(const Form& form) {
    QJsonObject body;
    body.insert(QStringLiteral("name"), form.name.trimmed());
    body.insert(QStringLiteral("slot_duration"), double(wholeNumber(form.duration).value_or(60)));
    // The price goes through whole cents so that no rounding error of a typed decimal reaches the
    // request; 1050 cents leave as 10.5.
    const std::optional<qint64> cents = money::centsFromText(form.price.trimmed());
    body.insert(QStringLiteral("price_per_slot"), money::eurosFromCents(cents.value_or(0)));
    // The key is sent as null when the switch is off, so that turning it off is stated in the
    // request and not merely left out.
    body.insert(QStringLiteral("linked_calendar"), form.linkedCorsi ? QJsonValue(QStringLiteral("corsi")) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("requires_booking"), form.requiresBooking);
    body.insert(QStringLiteral("plan_restricted"), form.planRestricted);
    body.insert(QStringLiteral("included_plan_ids"), QJsonArray::fromStringList(form.plans));
    if (!form.capacity.trimmed().isEmpty()) {
        const std::optional<qint64> n = wholeNumber(form.capacity);
        body.insert(QStringLiteral("max_participants"), n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Null));
    }
    return body;
}

// Rethrows the stored exception to sort it by type. A backend answer is shown in its own words
// when "detail" is a string; a structured detail, or no response at all, becomes the network
// message. Other exceptions, such as the "no session" one from _save, and a null pointer end at
// the generic text.
QString errText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            if (detail.isString()) return detail.toString();
        }
        return QStringLiteral("Errore di rete, riprova");
    } catch (const FacilitySaveRefused& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
    }
    return QStringLiteral("Errore imprevisto");
}

// Looks for a type of that name, creates one if there is none, and looks once more if creating
// gave no id. The flag in the result tells the caller whether this call made the type, and so
// whether it may delete it again. A failure of either lookup goes to the caller. The service is
// held by reference and must outlive the task; _save keeps a shared pointer to it meanwhile.
QCoro::Task<Category> categoryFor(OwnerService& service, QString name) {
    QCoro::Task<QList<QJsonObject>> first = service.getActivityTypes();
    const QList<QJsonObject> types = co_await std::move(first);
    if (const std::optional<QString> id = typeIdNamed(types, name)) co_return Category{*id, false};
    std::optional<QString> createdId;
    try {
        QCoro::Task<QJsonObject> made = service.createActivityType(QJsonObject{{QStringLiteral("name"), name}});
        const QJsonObject reply = co_await std::move(made);
        createdId = json::optId(reply, QLatin1String("id"));
    } catch (...) {
        // The error is dropped on purpose: a refusal because the name already exists is settled by
        // the second lookup, which has to stand outside the handler since co_await is not allowed
        // inside one.
        createdId.reset();
    }
    if (createdId && !createdId->isEmpty()) co_return Category{*createdId, true};
    // Someone else may have made it meanwhile: look again.
    QCoro::Task<QList<QJsonObject>> again = service.getActivityTypes();
    const QList<QJsonObject> second = co_await std::move(again);
    if (const std::optional<QString> id = typeIdNamed(second, name)) co_return Category{*id, false};
    throw FacilitySaveRefused(QStringLiteral("Impossibile creare la categoria"));
}

}  // namespace facility_editor

namespace fed = facility_editor;

namespace {

// The picked photo, drawn with rounded corners.
class FacilityPickedThumb : public QWidget {
public:
    explicit FacilityPickedThumb(QImage image) : m_image(std::move(image)) {
        setObjectName(QStringLiteral("facilityThumbPicked"));
        setFixedSize(px(48), px(48));
    }

protected:
    // Fills the square and crops the overflow equally on both sides. For a 48 by 48 widget at
    // pixel ratio 2, a 400 by 200 photo is scaled to 192 by 96 pixels, drawn as 96 by 48 units and
    // placed at x = -24. Scaling to device pixels keeps it sharp on dense screens.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), px(10), px(10));
        p.setClipPath(clip);
        const QImage scaled = m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QSizeF shown = QSizeF(scaled.size()) / devicePixelRatioF();
        p.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), scaled);
    }

private:
    QImage m_image;
};

// The empty thumbnail: a bordered square with an image icon.
QWidget* thumbEmpty() {
    auto* box = new TintedBox({ClientColors::fg(0.04), ClientColors::border(), 1, 10});
    box->setObjectName(QStringLiteral("facilityThumbEmpty"));
    box->setFixedSize(px(48), px(48));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new AppGlyphIcon(AppIcons::gallery, 20, ClientColors::textTertiary()), 0, Qt::AlignCenter);
    return box;
}

// Wrapping lets captions break when the dialog is narrow instead of forcing a minimum width on
// their column.
QLabel* fieldCaption(const QString& text, double size, int weight, const QColor& color) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    return l;
}

}  // namespace

// The order matters. The chosen plans and the image address are set before the columns are built,
// because the chips and the thumbnail read them at once, and the input fields exist before the
// columns lay them out. placeHalves comes last since it touches both halves and both rules.
FacilityEditor::FacilityEditor(core::ProviderContainer& container, std::optional<QJsonObject> facility, QList<QJsonObject> plans,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_record(std::move(facility)), m_planList(std::move(plans)) {
    setObjectName(QStringLiteral("facilityEditor"));
    const fed::Form initial = fed::formOf(m_record);
    m_plans = initial.plans;
    if (m_record) m_imageUrl = m_record->value(QLatin1String("image_url")).toString();

    m_name = formField(QStringLiteral("es. Piscina, Campo padel 1"), initial.name);
    m_name->setObjectName(QStringLiteral("facilityName"));
    m_duration = formField(QStringLiteral("60"), initial.duration);
    m_duration->setObjectName(QStringLiteral("facilityDuration"));
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);
    m_price = formField(QStringLiteral("Gratis"), initial.price);
    m_price->setObjectName(QStringLiteral("facilityPrice"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_capacity = formField(QStringLiteral("Una prenotazione per turno"), initial.capacity);
    m_capacity->setObjectName(QStringLiteral("facilityCapacity"));
    m_capacity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_requiresBooking = new AppSwitch(initial.requiresBooking);
    m_requiresBooking->setObjectName(QStringLiteral("facilityRequiresBooking"));
    m_planRestricted = new AppSwitch(initial.planRestricted);
    m_planRestricted->setObjectName(QStringLiteral("facilityPlanRestricted"));
    m_linkedCorsi = new AppSwitch(initial.linkedCorsi);
    m_linkedCorsi->setObjectName(QStringLiteral("facilityLinkedCorsi"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    m_halves = new QBoxLayout(QBoxLayout::LeftToRight);
    m_halves->setContentsMargins(0, 0, 0, 0);
    m_halves->setSpacing(px(20));
    m_identity = _identityColumn();
    m_access = _accessColumn();
    m_verticalRule = new QWidget();
    m_verticalRule->setObjectName(QStringLiteral("facilityVerticalRule"));
    m_verticalRule->setFixedWidth(1);
    // A plain QWidget does not paint its palette's Window colour unless it fills its background,
    // so without this the rule would be invisible.
    m_verticalRule->setAutoFillBackground(true);
    QPalette rulePal = m_verticalRule->palette();
    rulePal.setColor(QPalette::Window, ClientColors::border());
    m_verticalRule->setPalette(rulePal);
    m_horizontalRule = ui::hairline(QStringLiteral("facilityHorizontalRule"));
    m_halves->addWidget(m_identity, 5);
    m_halves->addWidget(m_verticalRule);
    m_halves->addWidget(m_horizontalRule);
    m_halves->addWidget(m_access, 6);
    column->addLayout(m_halves);
    m_errorLabel = fieldCaption(QString(), 13, 500, ClientColors::danger());
    m_errorLabel->setObjectName(QStringLiteral("facilityError"));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    placeHalves();
}

FacilityEditor::~FacilityEditor() = default;

// Has to create the thumbnail holder and the button before calling refreshPhoto, which fills the
// first and labels the second; the button is therefore made with an empty text.
QWidget* FacilityEditor::_photoRow() {
    auto* rowWidget = new QWidget();
    rowWidget->setObjectName(QStringLiteral("facilityPhotoRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    auto* thumb = new QWidget();
    thumb->setFixedSize(px(48), px(48));
    m_thumbHolder = new QVBoxLayout(thumb);
    m_thumbHolder->setContentsMargins(0, 0, 0, 0);
    row->addWidget(thumb);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(fieldCaption(QStringLiteral("Foto"), 14, 600, ClientColors::textPrimary()));
    texts->addWidget(fieldCaption(QStringLiteral("La vedono i clienti"), 12.5, 400, ClientColors::textSecondary()));
    row->addLayout(texts, 1);
    QPointer<FacilityEditor> self(this);
    m_pickButton = new AppActionButton(QString(), [self] {
        if (self) self->_pickImage();
    });
    m_pickButton->setObjectName(QStringLiteral("facilityPickPhoto"));
    row->addWidget(m_pickButton, 0, Qt::AlignVCenter);
    refreshPhoto();
    return rowWidget;
}

// Rebuilds the thumbnail from the current state: a freshly picked photo wins over the stored one,
// and the empty square stands in when there is neither. The button reads "Scegli" in that last
// case and "Cambia" otherwise. Call it after a change to m_pickedBytes or m_imageUrl.
void FacilityEditor::refreshPhoto() {
    ui::clear(m_thumbHolder);
    QWidget* shown = nullptr;
    if (!m_pickedBytes.isEmpty()) {
        shown = new FacilityPickedThumb(QImage::fromData(m_pickedBytes));
    } else if (!m_imageUrl.isEmpty()) {
        NetImageOptions options;
        options.url = m_imageUrl;
        options.width = 48;
        options.height = 48;
        options.radius = 10;
        auto* image = new NetImage(options, nullptr, thumbEmpty());
        image->setObjectName(QStringLiteral("facilityThumbStored"));
        image->setFixedSize(px(48), px(48));
        shown = image;
    } else {
        shown = thumbEmpty();
    }
    m_thumbHolder->addWidget(shown);
    m_pickButton->setLabel(m_pickedBytes.isEmpty() && m_imageUrl.isEmpty() ? QStringLiteral("Scegli") : QStringLiteral("Cambia"));
}

QWidget* FacilityEditor::_identityColumn() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("facilityIdentity"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    col->addWidget(fieldCaption(QStringLiteral("La struttura"), 15, 700, ClientColors::textPrimary()));
    col->addWidget(_photoRow());
    col->addWidget(labelledField(QStringLiteral("Nome"), m_name));
    auto* pair = new QHBoxLayout();
    pair->setSpacing(px(10));
    pair->addWidget(labelledField(QStringLiteral("Turno (min)"), m_duration), 1);
    pair->addWidget(labelledField(QStringLiteral("Prezzo (€)"), m_price), 1);
    col->addLayout(pair);
    col->addWidget(labelledField(QStringLiteral("Capienza"), m_capacity));
    // Takes up the spare height, so the fields stay together at the top when the other half is
    // taller.
    col->addStretch();
    return w;
}

// The texts take the spare width, which pushes the switch to the right edge and lets a long
// description wrap beside it. Adding the switch to the layout also gives it a parent.
QWidget* FacilityEditor::_switchRow(const QString& title, const QString& line, AppSwitch* toggle) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("facilitySwitchRow"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(fieldCaption(title, 14, 600, ClientColors::textPrimary()));
    texts->addWidget(fieldCaption(line, 12.5, 400, ClientColors::textSecondary()));
    row->addLayout(texts, 1);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return w;
}

// With no plans to offer, the chips and the plan switch are left out and the chip model is not
// created; togglePlan and setSaving check for that.
QWidget* FacilityEditor::_accessColumn() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("facilityAccess"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    col->addWidget(fieldCaption(QStringLiteral("Chi entra"), 15, 700, ClientColors::textPrimary()));
    if (!m_planList.isEmpty()) {
        col->addWidget(fieldCaption(QStringLiteral("Gratis con questi piani:"), 12.5, 600, ClientColors::textSecondary()));
        // One painted widget for all the plans: hundreds of chips lay out at once.
        m_planModel = new ChoiceChipModel(this);
        QList<ChoiceChip> chips;
        chips.reserve(m_planList.size());
        for (const QJsonObject& plan : m_planList) {
            const QString id = json::idOr(plan, QLatin1String("id"));
            // A chip starts chosen when its id is among the stored ones. A stored id without a
            // matching plan gets no chip but stays in m_plans, so a save sends it back unchanged.
            chips.append({id, fed::planChipLabel(plan), m_plans.contains(id)});
        }
        m_planModel->setChips(std::move(chips));
        m_planChips = new ChoiceChipFlow(m_planModel);
        m_planChips->setObjectName(QStringLiteral("facilityPlanChips"));
        m_planChips->setAccessibleName(QStringLiteral("Gratis con questi piani"));
        QPointer<FacilityEditor> self(this);
        connect(m_planChips, &ChoiceChipFlow::toggled, this, [self](int row) {
            if (self) self->togglePlan(row);
        });
        col->addWidget(m_planChips);
    }
    col->addWidget(_switchRow(QStringLiteral("Serve la prenotazione"), QStringLiteral("Il tornello fa entrare solo chi ha prenotato."),
                              m_requiresBooking));
    if (!m_planList.isEmpty())
        col->addWidget(_switchRow(QStringLiteral("Solo coi piani scelti"), QStringLiteral("Gli altri non entrano, nemmeno pagando."),
                                  m_planRestricted));
    else {
        // The switch enters no layout here, so it needs this parent to own it; form and setSaving
        // go on using it.
        m_planRestricted->setParent(w);  // kept (its stored value goes back), not shown
        m_planRestricted->hide();
    }
    col->addWidget(_switchRow(QStringLiteral("Sala corsi di riserva"), QStringLiteral("Ospita i corsi senza una struttura."),
                              m_linkedCorsi));
    col->addStretch();
    return w;
}

// The row comes from the chip widget and is checked against the model before use. m_plans is the
// list that gets saved and the chip only mirrors it, so both change together. A plan turned off
// and on again moves to the end: from a, b, toggling a twice gives b, a.
void FacilityEditor::togglePlan(int row) {
    if (m_saving || !m_planModel || row < 0 || row >= m_planModel->rowCount()) return;
    const QString id = m_planModel->chips().at(row).id;
    const bool chosen = !m_plans.contains(id);
    if (chosen) m_plans.append(id);
    else m_plans.removeAll(id);
    m_planModel->setChosen(row, chosen);
}

// The buttons belong to the dialog, not to this widget, and are made after it. Running setSaving
// with the current state gives the primary button its first label, as it is created without one.
void FacilityEditor::setActions(AppActionButton* cancel, AppActionButton* primary) {
    m_cancel = cancel;
    m_primary = primary;
    setSaving(m_saving);
}

// Texts are returned as typed; trimming and parsing are left to validationError and saveBody. The
// plans come from m_plans and not from the chips, which may not cover every stored id.
fed::Form FacilityEditor::form() const {
    fed::Form f;
    f.name = m_name->text();
    f.duration = m_duration->text();
    f.price = m_price->text();
    f.capacity = m_capacity->text();
    f.requiresBooking = m_requiresBooking->isOn();
    f.planRestricted = m_planRestricted->isOn();
    f.linkedCorsi = m_linkedCorsi->isOn();
    f.plans = m_plans;
    return f;
}

bool FacilityEditor::sideBySide() const { return m_halves->direction() == QBoxLayout::LeftToRight; }

void FacilityEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHalves();
}

// Both rules stay in the layout and one of them is shown: the vertical one between halves side by
// side, the horizontal one between stacked halves. Widths are shared 5 to 6 when wide; when
// stacked the factors drop to 0, because they would otherwise divide the height. It runs on each
// resize and depends on nothing but the current width.
void FacilityEditor::placeHalves() {
    const bool wide = width() >= px(fed::sideBySideWidth);
    m_halves->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_halves->setStretchFactor(m_identity, wide ? 5 : 0);
    m_halves->setStretchFactor(m_access, wide ? 6 : 0);
    m_verticalRule->setVisible(wide);
    m_horizontalRule->setVisible(!wide);
}

// Passing none clears and hides the message; _save and _pickImage do so to remove an older error.
void FacilityEditor::showError(std::optional<QString> text) {
    m_error = std::move(text);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    if (!m_error) return;
    // The text stands under the form: the body scrolls to it.
    scrollIntoViewSoon(m_errorLabel);
}

// Switches the whole form between editing and saving, and can be called repeatedly with the same
// value. A true must be followed by a false on each path where the editor survives, or the dialog
// stays held open. Removing an override, as opposed to setting it to true, hands the enabled state
// back to the button.
void FacilityEditor::setSaving(bool saving) {
    m_saving = saving;
    // While saving the dialog stays: no close control, a click beside it and Escape do nothing.
    core::holdClose(this, saving);
    showDialogCloseControl(this, !saving);
    for (QLineEdit* f : {m_name, m_duration, m_price, m_capacity}) f->setReadOnly(saving);
    for (AppSwitch* s : {m_requiresBooking, m_planRestricted, m_linkedCorsi}) s->setEnabled(!saving);
    if (m_planChips) m_planChips->setReadOnly(saving);
    m_pickButton->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
    // Both buttons are absent until setActions has run.
    if (m_cancel) m_cancel->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
    if (m_primary) {
        m_primary->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
        m_primary->setLabel(saving ? QStringLiteral("Salvataggio…") : _isEdit() ? QStringLiteral("Salva") : QStringLiteral("Crea struttura"));
    }
}

// Checks the photo and keeps it in memory; the upload waits for _save. A cancelled or refused
// choice leaves the previously picked photo in place, because the members are replaced after the
// last check.
void FacilityEditor::_pickImage() {
    if (m_saving) return;
    QPointer<FacilityEditor> self(this);
    const std::optional<PickedFile> picked = pickAnyFile(QStringLiteral("Foto della struttura"), gym_image_upload::kMaxBytes,
                                                         QStringLiteral("Immagini (*.jpg *.jpeg *.png *.webp)"),
                                                         {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                                          QStringLiteral("webp")});
    // The editor may be gone by the time the picker returns, so this comes before any member is
    // used.
    if (!self || !picked) return;
    // Refused here, before any request: too big or not a picture.
    if (picked->tooLarge) {
        showError(QStringLiteral("L'immagine supera i 10 MB"));
        return;
    }
    if (picked->bytes.isEmpty() && picked->error) {
        showError(*picked->error);
        return;
    }
    if (const std::optional<QString> refusal = gymImageRefusal(picked->bytes)) {
        showError(*refusal);
        return;
    }
    m_pickedBytes = picked->bytes;
    m_pickedName = picked->name;
    // An accepted photo also clears the message left by an earlier refusal.
    showError(std::nullopt);
    refreshPhoto();
}

// Validates, locks the form, creates or updates the facility, uploads the photo, then closes the
// dialog with true. A failure before the photo step unlocks the form and shows the error, leaving
// the typed values for another try. The check at the top stops a second click from starting a
// parallel save.
QCoro::Task<void> FacilityEditor::_save() {
    if (m_saving) co_return;
    const fed::Form f = form();
    if (const std::optional<QString> refused = fed::validationError(f)) {
        showError(refused);
        co_return;
    }
    setSaving(true);
    showError(std::nullopt);
    // What is needed after the first wait is copied into locals from here on: services, record,
    // photo and body live in the coroutine, so the requests can finish even if the dialog is
    // destroyed. The widget itself is reached through self.
    QPointer<FacilityEditor> self(this);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::optional<QJsonObject> record = m_record;
    const QByteArray photo = m_pickedBytes;
    const QString photoName = m_pickedName.isEmpty() ? QStringLiteral("facility.jpg") : m_pickedName;
    QJsonObject body = fed::saveBody(f);
    std::optional<QString> createdType;
    std::exception_ptr failure;
    bool photoFailed = false;
    try {
        if (!service || !api) throw std::runtime_error("no session");
        std::optional<QString> facilityId;
        if (!record) {
            QCoro::Task<fed::Category> lookup = fed::categoryFor(*service, body.value(QLatin1String("name")).toString());
            const fed::Category category = co_await std::move(lookup);
            // Noted before the facility is requested, so a failure of that request can undo the
            // new type. A type that already existed is not noted and is left alone.
            if (category.created) createdType = category.id;
            body.insert(QStringLiteral("activity_type_id"), category.id);
            QCoro::Task<QJsonObject> created = service->createFacility(body);
            const QJsonObject reply = co_await std::move(created);
            facilityId = json::optId(reply, QLatin1String("id"));
        } else {
            // An edit keeps the facility's activity type: the body carries no activity_type_id,
            // even when the name has changed.
            facilityId = json::idOr(*record, QLatin1String("id"));
            QCoro::Task<void> updated = service->updateFacility(*facilityId, body);
            co_await std::move(updated);
        }
        if (!photo.isEmpty() && facilityId && !facilityId->isEmpty()) {
            // The facility is already stored at this point, so a failed photo must not count as a
            // failed save. Repeating the save for a new facility would create it twice; a flag for
            // the toast is kept instead.
            try {
                // Encoding keeps the id within one segment of the path: an id "a/b" becomes
                // "a%2Fb".
                const QString path = QStringLiteral("/api/owner/facilities/") +
                                     QString::fromLatin1(QUrl::toPercentEncoding(*facilityId)) + QStringLiteral("/image");
                QCoro::Task<QJsonObject> sent = uploadGymImage(*api, path, photo, photoName);
                co_await std::move(sent);
            } catch (...) {
                photoFailed = true;
            }
        }
    } catch (...) {
        // The exception is kept and handled below because the clean-up has to wait for a request,
        // and co_await is not allowed in a handler.
        failure = std::current_exception();
    }
    if (failure) {
        // Runs before the check on self, so a type made for a facility that was not created is
        // removed even when the editor has gone. An error here is swallowed, and the user sees the
        // one that caused the failure.
        if (createdType && service) {
            try {
                QCoro::Task<void> removed = service->deleteActivityType(*createdType);
                co_await std::move(removed);
            } catch (...) {
            }
        }
        if (!self) co_return;
        self->setSaving(false);
        self->showError(fed::errText(failure));
        co_return;
    }
    if (!self) co_return;
    if (photoFailed) showAppToast(self, QStringLiteral("Struttura salvata, ma la foto non si è caricata."), ToastOptions::errorIf(true));
    // Lifts the close hold and unlocks the controls before the dialog is asked to close.
    self->setSaving(false);
    self->m_route.pop(true);
}

// Waits for the plans before opening, so the chips are complete when the form appears. The
// container is kept by address for the life of the dialog and must outlive it.
QCoro::Task<bool> showFacilityEditor(QWidget* context, core::ProviderContainer& container, std::optional<QJsonObject> facility) {
    QPointer<QWidget> guard(context);
    QList<QJsonObject> plans;
    try {
        const std::shared_ptr<OwnerService> service = container.read(ownerServiceProvider);
        if (service) {
            QCoro::Task<QList<QJsonObject>> read = service->getSubscriptionPlans(true);
            plans = co_await std::move(read);
        }
    } catch (...) {
        // Plans that cannot be read do not prevent editing: the form opens without chips, and the
        // ids stored in the record still go back with a save.
        plans.clear();
    }
    // The context may have been destroyed while the plans were loading; then no dialog opens and
    // the answer is false.
    if (!guard) co_return false;
    core::ProviderContainer* ref = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [ref, facility, plans](const DialogRoute<bool>& route) -> QWidget* {
        auto* editor = new FacilityEditor(*ref, facility, plans);
        editor->setRoute(route);
        QPointer<FacilityEditor> held(editor);
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("facilityCancel"));
        // The click starts the save without waiting for it, and the dialog stays open until _save
        // pops the route. The guarded pointer covers a button that outlives the editor.
        auto* primary = new AppActionButton(QString(), [held] {
            if (held) platform::runDetached(held->_save());
        }, AppActionVariant::primary);
        primary->setObjectName(QStringLiteral("facilitySave"));
        editor->setActions(cancel, primary);
        AppDialogBoxOptions box;
        box.actions = {cancel, primary};
        box.maxWidth = 880;
        box.dismissible = true;
        auto* dialog = new AppDialogBox(facility ? QStringLiteral("Modifica struttura") : QStringLiteral("Nuova struttura"), editor, box);
        dialog->setObjectName(QStringLiteral("facilityEditorDialog"));
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(guard, build);
    const std::optional<bool> answer = co_await std::move(shown);
    // Closing without an answer reads as false, so true tells the caller that a facility was
    // saved.
    co_return answer.value_or(false);
}
