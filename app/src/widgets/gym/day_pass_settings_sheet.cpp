/*
 * Builds the owner's sheet for day entries, with entry types and prices, the VAT rate, the waiver
 * and the legal notes, and a second sheet with the notes alone. The functions in day_pass_settings
 * turn the config JSON into rows, choices and texts, and saveBody() turns the edited state back
 * into a request. That state sits in the fields of m_rows, in m_rate and in m_ack; the rebuild
 * methods redraw from it, so a change comes first and the redraw after. None of it is sent before
 * _save(), which passes the reply through m_route to the awaiter of showDayPassSettingsSheet().
 */
#include "widgets/client_record/waiver_template_card.h"
#include "widgets/gym/day_pass_settings_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/desk_prompts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace day_pass_settings {

// The price as an Italian reader types it: 5.0 gives "5", 7.5 gives "7,50", and a missing or
// non-finite price gives an empty text. The bound of 1e12 keeps the cast to qint64 within range;
// larger whole numbers take the two-decimal form.
QString _priceText(std::optional<double> price) {
    if (!price || !std::isfinite(*price)) return {};
    if (*price == std::floor(*price) && std::abs(*price) < 1e12) return QString::number(qint64(*price));
    return QString::number(*price, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The result has at least one row, which the sheet relies on: removeRow() never takes the last one
// away. An empty or missing list gives one suggested type with no id and no price.
QList<OptionRow> initialRows(const QJsonObject& config) {
    QList<OptionRow> rows;
    for (const QJsonValue& v : config.value(QLatin1String("options")).toArray()) {
        const QJsonObject o = v.toObject();
        OptionRow row;
        row.id = json::optId(o, QLatin1String("id"));
        row.name = json::textOf(o.value(QLatin1String("name")));
        const QJsonValue price = o.value(QLatin1String("price"));
        // A null price becomes an empty field, and saveBody() turns an empty field back into null,
        // so a type without a price survives an unchanged save. A price of 0 stays "0" and is a
        // different thing.
        row.price = _priceText(price.isDouble() ? std::optional<double>(price.toDouble()) : std::nullopt);
        rows.append(row);
    }
    if (rows.isEmpty()) rows.append(OptionRow{std::nullopt, QStringLiteral("Ingresso giornaliero"), QString()});
    return rows;
}

namespace {

// Reads a rate sent as a number or as text and rounds it to a whole percent, halves away from
// zero: 22.0 gives 22, "4.5" gives 5. Text is parsed with a decimal point, so "4,5" gives nothing,
// as do null, booleans and non-finite values.
std::optional<int> wholeRate(const QJsonValue& v) {
    if (v.isDouble() && std::isfinite(v.toDouble())) return json::clampToInt(std::round(v.toDouble()));
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok && std::isfinite(d)) return json::clampToInt(std::round(d));
    }
    return std::nullopt;
}

}  // namespace

// The built-in list is used only when the key holds no array. An array that is present but empty
// is respected and leaves just the automatic chip; entries that wholeRate() cannot read are
// dropped.
QList<int> ivaChoices(const QJsonObject& config) {
    if (!config.value(QLatin1String("iva_choices")).isArray()) return {0, 4, 5, 10, 22};
    QList<int> out;
    for (const QJsonValue& v : config.value(QLatin1String("iva_choices")).toArray())
        if (const std::optional<int> r = wholeRate(v)) out.append(*r);
    return out;
}

// No value means the automatic rate, and m_rate keeps that meaning. A stored 0 is a real choice of
// 0 % and must not be confused with it.
std::optional<int> storedRate(const QJsonObject& config) { return wholeRate(config.value(QLatin1String("iva_rate_percent"))); }

// With a rate of 22 the label is "Automatica · 22%". The last percent sign stays as it is, since
// arg() replaces only a percent sign followed by a digit.
QString autoChipLabel(const QJsonObject& config) {
    const std::optional<int> rate = wholeRate(config.value(QLatin1String("iva_rate_auto")));
    return rate ? QStringLiteral("Automatica · %1%").arg(*rate) : QStringLiteral("Automatica");
}

// Only a JSON true counts. A missing waiver object, a null, the number 1 or the text "true" all
// mean that the standard text is in use.
bool hasOwnWaiver(const QJsonObject& config) {
    return config.value(QLatin1String("waiver")).toObject().value(QLatin1String("is_custom")) == QJsonValue(true);
}

QString waiverParagraph(const QJsonObject& config) {
    QString text = QStringLiteral("Il testo che firma chi entra per un giorno: dichiarazione sullo stato di salute, rischi, regole, "
                                  "privacy, con la seconda firma per le clausole limitative. ");
    if (!hasOwnWaiver(config)) return text + QStringLiteral("Testo di Movara Fit.");
    const qint64 version = json::intOr(config.value(QLatin1String("waiver")).toObject(), QLatin1String("version"), 0);
    return text + QStringLiteral("Testo della palestra · versione %1.").arg(version);
}

// One blank name rejects the whole body, and _save() then asks for the name instead of sending
// part of the rows. The order of the rows is the order of the options in the request.
std::optional<QJsonObject> saveBody(const QList<OptionRow>& rows, std::optional<int> rate, bool legalAck) {
    QJsonArray options;
    for (const OptionRow& row : rows) {
        const QString name = row.name.trimmed();
        if (name.isEmpty()) return std::nullopt;
        QJsonObject o;
        // A row added in the sheet has no id, and its object goes out without the key; the rows
        // that came from the config keep theirs.
        if (row.id) o.insert(QStringLiteral("id"), *row.id);
        o.insert(QStringLiteral("name"), name);
        const QString price = row.price.trimmed();
        // The price travels as the trimmed text that was typed, so "7,50" keeps its comma. No
        // number is parsed or checked at this point.
        o.insert(QStringLiteral("price"), price.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(price));
        options.append(o);
    }
    QJsonObject body{{QStringLiteral("options"), options}, {QStringLiteral("legal_ack"), legalAck}};
    // Exactly one of the two keys is sent. The test is for presence, not for value, so a chosen 0
    // goes out as iva_rate_percent 0 and not as iva_auto.
    if (rate) body.insert(QStringLiteral("iva_rate_percent"), *rate);
    else body.insert(QStringLiteral("iva_auto"), true);
    return body;
}

}  // namespace day_pass_settings

namespace dps = day_pass_settings;

namespace {

// What a screen reader calls a row's price field: "Prezzo per "Sauna"",
// following the type's name as it is typed.
void namePriceAfterItsType(QLineEdit* name, QLineEdit* price) {
    const auto rename = [name, price] {
        const QString type = name->text().trimmed();
        price->setAccessibleName(type.isEmpty() ? QStringLiteral("Prezzo") : QStringLiteral("Prezzo per \"%1\"").arg(type));
    };
    // Called once by hand, because the name field already holds its text and textChanged reports
    // only later edits.
    rename();
    // The price field is the context object, so the connection ends when either field is destroyed
    // and the two raw pointers in the lambda are not used after that.
    QObject::connect(name, &QLineEdit::textChanged, price, rename);
}

QLabel* dayPassText(const QString& text, double size, int weight, const QColor& color) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    return l;
}

// The frame of both sheets: a rounded panel with the header bar over a
// scrolling body. It asks for its full width and for the whole height of its
// body, so that the sheet opens as tall as it needs (the window bounds it,
// and the body scrolls beyond that).
class DayPassSheetFrame : public TintedBox {
public:
    DayPassSheetFrame(double width, QWidget* bar, QWidget* inner)
        : TintedBox({ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface(), QColor(), 0, 20}), m_width(width),
          m_bar(bar), m_inner(inner) {}
    // The height depends on the width, as the texts wrap: the hint therefore fixes the width first
    // and asks heightForWidth() for the rest.
    QSize sizeHint() const override {
        const int w = px(m_width);
        return {w, heightForWidth(w)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Measures the widget inside the scroll area and not the scroll area, whose own size hint
        // is bounded and would open a long form too short. A layout without height-for-width falls
        // back to the plain size hint.
        QLayout* body = m_inner->layout();
        const int inner = body && body->hasHeightForWidth() ? body->totalHeightForWidth(width) : m_inner->sizeHint().height();
        return m_bar->sizeHint().height() + inner;
    }

private:
    double m_width;
    QWidget* m_bar;
    QWidget* m_inner;
};

// The bar stays outside the scroll area, so the title and the actions remain visible while the
// body moves. Bar and inner widget end up as descendants of the panel, which is what keeps the raw
// pointers in DayPassSheetFrame valid.
QWidget* sheetFrame(double width, const QString& title, const QString& subtitle, QList<QWidget*> actions, QWidget* body,
                    const std::function<void()>& onClose) {
    auto* bar = new AppModuleBar(title, subtitle, std::move(actions), onClose);
    auto* inner = new QWidget();
    auto* innerCol = new QVBoxLayout(inner);
    innerCol->setContentsMargins(px(20), px(14), px(20), px(20));
    innerCol->addWidget(body);
    // Holds the body at the top when the window gives the sheet more height than the body needs.
    innerCol->addStretch();
    auto* panel = new DayPassSheetFrame(width, bar, inner);
    panel->setObjectName(QStringLiteral("dayPassSheetFrame"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(bar);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    return panel;
}

// Callers pass the same width here and to sheetFrame() (600 for the settings, 560 for the notes);
// change both together, or the sheet's limit and the panel's size hint drift apart.
AppSheetOptions dayPassSheetOptions(double width) {
    AppSheetOptions options;
    options.barrierColor = QColor(0, 0, 0, 0);
    options.centerOnDesktop = true;
    options.desktopMaxWidth = width;
    options.isScrollControlled = true;
    return options;
}

}  // namespace

// Every part is optional: an empty regime label or disclaimer adds no line, and a missing list of
// notes adds no cards. The same widget serves inside the settings sheet and alone in
// showDayPassLegalNotes().
DayPassLegalNotes::DayPassLegalNotes(const QJsonObject& config, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dayPassLegalNotes"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    const QString label = config.value(QLatin1String("tax_regime_label")).toString();
    if (!label.isEmpty()) {
        QLabel* regime = dayPassText(QStringLiteral("Regime della palestra: ") + label, 12.5, 600, ClientColors::textSecondary());
        regime->setObjectName(QStringLiteral("dayPassRegime"));
        col->addWidget(regime);
    }
    for (const QJsonValue& v : config.value(QLatin1String("legal_notes")).toArray()) {
        const QJsonObject note = v.toObject();
        const QString level = note.value(QLatin1String("level")).toString();
        // A level other than "high" or "medium", including a missing one, gets the neutral dot, so
        // an unknown level still shows its note.
        const QColor dot = level == QLatin1String("high")     ? ClientColors::danger()
                           : level == QLatin1String("medium") ? ClientColors::warning()
                                                              : ClientColors::textTertiary();
        auto* card = new TintedBox({ClientColors::fg(0.04), ClientColors::fg(0.08), 1, 12});
        card->setObjectName(QStringLiteral("dayPassLegalNote"));
        card->setProperty("level", level);
        auto* cardCol = new QVBoxLayout(card);
        ui::padding(cardCol, 14, 12);
        ui::spacing(cardCol, 4);
        auto* head = new QHBoxLayout();
        head->setSpacing(px(8));
        head->addWidget(ui::dot(8, dot), 0, Qt::AlignVCenter);
        QLabel* title = dayPassText(note.value(QLatin1String("title")).toString(), 13.5, 700, ClientColors::textPrimary());
        title->setObjectName(QStringLiteral("dayPassLegalTitle"));
        head->addWidget(title, 1);
        cardCol->addLayout(head);
        cardCol->addWidget(dayPassText(note.value(QLatin1String("text")).toString(), 12.5, 400, ClientColors::textSecondary()));
        col->addWidget(card);
    }
    const QString disclaimer = config.value(QLatin1String("disclaimer")).toString();
    if (!disclaimer.isEmpty()) {
        QLabel* d = dayPassText(disclaimer, 11.5, 400, ClientColors::textTertiary());
        QFont f = d->font();
        f.setItalic(true);
        d->setFont(f);
        d->setObjectName(QStringLiteral("dayPassDisclaimer"));
        col->addWidget(d);
    }
}

DayPassSettingsSheet::DayPassSettingsSheet(core::ProviderContainer& container, QJsonObject config, QWidget* parent)
    : QWidget(parent), m_container(container), m_config(std::move(config)) {
    setObjectName(QStringLiteral("dayPassSettingsSheet"));
    m_rate = dps::storedRate(m_config);
    const QJsonValue ack = m_config.value(QLatin1String("legal_ack_at"));
    // Any value other than null under legal_ack_at ticks the box. Its content is not read, only
    // its presence.
    m_ack = !ack.isUndefined() && !ack.isNull();
    QPointer<DayPassSettingsSheet> self(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    col->addWidget(_section(QStringLiteral("Tipi di ingresso"),
                            QStringLiteral("Un ingresso singolo, una prova gratuita, un ingresso con la sauna: ogni tipo ha il suo prezzo, "
                                           "quello che paga chi entra (IVA inclusa). 0 vuol dire gratuito; senza prezzo il tipo non si "
                                           "può vendere.")));
    auto* rowsBox = new QWidget();
    m_rowsColumn = new QVBoxLayout(rowsBox);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(px(8));
    col->addWidget(rowsBox);
    // Only the fields are created in this loop; they have no parent until rebuildRows() lays them
    // out.
    for (const dps::OptionRow& row : dps::initialRows(m_config)) {
        QLineEdit* name = formField(QStringLiteral("Tipo di ingresso"), row.name);
        name->setObjectName(QStringLiteral("dayPassOptionName"));
        QLineEdit* price = formField(QStringLiteral("0 = gratis"), row.price);
        price->setObjectName(QStringLiteral("dayPassOptionPrice"));
        namePriceAfterItsType(name, price);
        m_rows.append({row.id, name, price});
    }
    m_addRow = new AppActionButton(QStringLiteral("Aggiungi tipo"), [self] {
        if (self) self->addRow();
    }, AppActionVariant::neutral);
    m_addRow->setObjectName(QStringLiteral("dayPassAddRow"));
    m_addRow->setIcon(AppIcons::add);
    col->addWidget(m_addRow, 0, Qt::AlignLeft);
    // Must follow the creation of m_addRow, because rebuildRows() also sets that button's enabled
    // state.
    rebuildRows();

    const QJsonValue note = m_config.value(QLatin1String("iva_auto_note"));
    col->addWidget(_section(QStringLiteral("IVA su questi incassi"),
                            note.isString() ? note.toString() : QStringLiteral("L'aliquota applicata agli ingressi giornalieri.")));
    m_chips = new QWidget();
    m_chips->setObjectName(QStringLiteral("dayPassIvaChips"));
    // The layout is installed before rebuildChips() runs, as that method clears and refills
    // m_chips->layout() without creating one.
    auto* flow = new WrapLayout(px(8), px(8), m_chips);
    flow->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_chips);
    rebuildChips();

    col->addWidget(_section(QStringLiteral("Liberatoria giornaliera"), dps::waiverParagraph(m_config)));
    // The callback holds the container by address, so the container has to outlive the sheet. The
    // editor is started detached, and only if the sheet still exists at the click.
    core::ProviderContainer* ref = &m_container;
    auto* waiver = new AppActionButton(dps::hasOwnWaiver(m_config) ? QStringLiteral("Modifica il testo") : QStringLiteral("Leggi e modifica"),
                                       [self, ref] {
                                           if (self) platform::runDetached(openWaiverEditor(self, *ref, QStringLiteral("day")));
                                       });
    waiver->setObjectName(QStringLiteral("dayPassWaiver"));
    col->addWidget(waiver, 0, Qt::AlignRight);

    col->addWidget(_section(QStringLiteral("Avvertenze legali"),
                            QStringLiteral("Cosa cambia per la tua palestra quando entra chi non è iscritto: punti da chiarire con il tuo "
                                           "consulente prima di vendere ingressi.")));
    col->addWidget(new DayPassLegalNotes(m_config));
    m_ackBox = new QWidget();
    m_ackBox->setObjectName(QStringLiteral("dayPassAckRow"));
    auto* ackRow = new QHBoxLayout(m_ackBox);
    ackRow->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_ackBox);
    rebuildAck();
}

QWidget* DayPassSettingsSheet::_section(const QString& title, const QString& text) {
    auto* w = new QWidget();
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, px(6), 0, 0);
    col->setSpacing(px(3));
    col->addWidget(dayPassText(title, 14.5, 700, ClientColors::textPrimary()));
    col->addWidget(dayPassText(text, 12.5, 400, ClientColors::textSecondary()));
    return w;
}

// Lays out m_rows from scratch. It has to run after every change of that list, because the remove
// buttons carry row numbers and new fields get their parent here.
void DayPassSettingsSheet::rebuildRows() {
    // The fields live on; only their rows are laid out again.
    while (QLayoutItem* item = m_rowsColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The fields are taken out before the old row is scheduled for deletion, otherwise Qt
            // would destroy them with it as its children and the typed text would be lost. Doing
            // this for all fields at each old row is repetitive but harmless.
            for (const RowFields& r : m_rows) {
                r.name->setParent(nullptr);
                r.price->setParent(nullptr);
            }
            // Deferred, because the call can come from the click of the remove button inside this
            // row.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that item does not delete the widget
        // it pointed to.
        delete item;
    }
    QPointer<DayPassSettingsSheet> self(this);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("dayPassOptionRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(px(8));
        h->addWidget(labelledField(QStringLiteral("Tipo di ingresso"), m_rows[i].name), 3);
        auto* priceBox = new QWidget();
        auto* priceRow = new QHBoxLayout(priceBox);
        priceRow->setContentsMargins(0, 0, 0, 0);
        priceRow->setSpacing(px(4));
        priceRow->addWidget(m_rows[i].price, 1);
        priceRow->addWidget(ui::text(QStringLiteral("€"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        h->addWidget(labelledField(QStringLiteral("Prezzo"), priceBox), 2);
        // The number is right only for this layout pass: after row 0 of three is removed, the
        // former row 1 needs a button with 0, and the rebuild gives it one.
        auto* remove = new AppActionIconButton(AppIcons::trash, [self, i] {
            if (self) self->removeRow(i);
        });
        remove->setObjectName(QStringLiteral("dayPassRemoveRow"));
        remove->setToolTip(QStringLiteral("Rimuovi"));
        remove->setEnabled(m_rows.size() > 1 && !m_saving);
        h->addWidget(remove, 0, Qt::AlignBottom);
        m_rowsColumn->addWidget(row);
    }
    // An empty override hands the enabled state back to the button, while false forces it off: at
    // dps::maxRows rows or during a save.
    m_addRow->setEnabledOverride(m_rows.size() < dps::maxRows && !m_saving ? std::nullopt : std::optional<bool>(false));
}

void DayPassSettingsSheet::rebuildChips() {
    ui::clear(m_chips->layout());
    const QColor accent = AppColors::primary();
    QPointer<DayPassSettingsSheet> self(this);
    const auto chip = [&](const QString& label, std::optional<int> value) {
        // Two empty optionals compare equal, so the automatic chip is selected exactly when m_rate
        // has no value. With m_rate 10, the chip "10%" is the one that lights up.
        const bool on = value == m_rate;
        auto* box = new TintedBox({on ? colors::withAlpha(accent, 0.14) : QColor(Qt::transparent), on ? accent : ClientColors::border(), 1, 999});
        box->setObjectName(value ? QStringLiteral("dayPassIvaChip") : QStringLiteral("dayPassIvaAuto"));
        box->setProperty("selected", on);
        box->setProperty("label", label);
        auto* h = new QHBoxLayout(box);
        ui::padding(h, 12, 6);
        h->addWidget(ui::text(label, ui::TextStyle::of(12.5, 600, on ? accent : ClientColors::textPrimary())));
        // The choice is queued for the next turn of the event loop, because chooseRate() rebuilds
        // the chips and so clears the box whose tap handler is still running.
        box->setOnTap([self, value] {
            if (self) QMetaObject::invokeMethod(self, [self, value] {
                if (self) self->chooseRate(value);
            }, Qt::QueuedConnection);
        });
        m_chips->layout()->addWidget(box);
    };
    chip(dps::autoChipLabel(m_config), std::nullopt);
    for (int rate : dps::ivaChoices(m_config)) chip(QStringLiteral("%1%").arg(rate), rate);
}

void DayPassSettingsSheet::rebuildAck() {
    ui::clear(m_ackBox->layout());
    const QColor accent = AppColors::primary();
    auto* box = new TintedBox({m_ack ? accent : QColor(Qt::transparent), m_ack ? accent : ClientColors::textTertiary(), 1.5, 5});
    box->setObjectName(QStringLiteral("dayPassAck"));
    box->setProperty("checked", m_ack);
    box->setFixedSize(px(20), px(20));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    if (m_ack) l->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 14, Qt::white), 0, Qt::AlignCenter);
    QPointer<DayPassSettingsSheet> self(this);
    // Queued for the same reason as the chips: the redraw clears the tapped box. m_ack is read
    // when the queued call runs, so two quick taps flip it twice and end where they began.
    const auto flip = [self] {
        if (self) QMetaObject::invokeMethod(self, [self] {
            if (self) self->setLegalAck(!self->m_ack);
        }, Qt::QueuedConnection);
    };
    box->setOnTap(flip);
    // The cast holds because the constructor gives m_ackBox a QHBoxLayout before it calls this
    // method; another layout type there would need a change here.
    auto* row = static_cast<QHBoxLayout*>(m_ackBox->layout());
    row->addWidget(box, 0, Qt::AlignTop);
    row->addSpacing(px(10));
    row->addWidget(dayPassText(QStringLiteral("Ho letto le avvertenze e ne ho parlato con il mio consulente"), 13, 500,
                               ClientColors::textPrimary()),
                   1);
}

// Reads the fields as they are now, with spaces untouched; trimming is left to saveBody().
QList<dps::OptionRow> DayPassSettingsSheet::rows() const {
    QList<dps::OptionRow> out;
    for (const RowFields& r : m_rows) out.append({r.id, r.name->text(), r.price->text()});
    return out;
}

void DayPassSettingsSheet::addRow() {
    // The m_saving test is needed besides the button states: starting a save does not lay out the
    // rows again, so the remove buttons can still look enabled while the request runs.
    if (m_rows.size() >= dps::maxRows || m_saving) return;
    QLineEdit* name = formField(QStringLiteral("Tipo di ingresso"));
    name->setObjectName(QStringLiteral("dayPassOptionName"));
    QLineEdit* price = formField(QStringLiteral("0 = gratis"));
    price->setObjectName(QStringLiteral("dayPassOptionPrice"));
    namePriceAfterItsType(name, price);
    m_rows.append({std::nullopt, name, price});
    rebuildRows();
}

void DayPassSettingsSheet::removeRow(int index) {
    if (m_rows.size() <= 1 || index < 0 || index >= m_rows.size() || m_saving) return;
    // The entry leaves m_rows first, so rebuildRows() no longer detaches these two fields or puts
    // them into a new row. Their deletion is deferred along with that of the row they sit in.
    const RowFields gone = m_rows.takeAt(index);
    gone.name->deleteLater();
    gone.price->deleteLater();
    rebuildRows();
}

void DayPassSettingsSheet::chooseRate(std::optional<int> rate) {
    m_rate = rate;
    rebuildChips();
}

void DayPassSettingsSheet::setLegalAck(bool on) {
    m_ack = on;
    rebuildAck();
}

// Sends a snapshot of the sheet, taken before the request starts. On success the route closes with
// the reply; on failure the sheet stays open with its fields as they were, and the button works
// again.
QCoro::Task<void> DayPassSettingsSheet::_save() {
    if (m_saving) co_return;
    const std::optional<QJsonObject> body = dps::saveBody(rows(), m_rate, m_ack);
    if (!body) {
        showAppToast(this, QStringLiteral("Ogni tipo di ingresso ha bisogno di un nome."), ToastOptions::errorIf(true));
        co_return;
    }
    // Set before the first suspension, so a second click during the request returns at the top and
    // does not send the settings twice.
    m_saving = true;
    if (m_saveButton) {
        m_saveButton->setLabel(QStringLiteral("Salvataggio…"));
        m_saveButton->setEnabledOverride(false);
    }
    QPointer<DayPassSettingsSheet> self(this);
    // Holding the shared pointer in the coroutine frame keeps the service alive until the request
    // has ended.
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QJsonObject> saved;
    std::exception_ptr failure;
    try {
        // Thrown inside the try block on purpose of the flow below: a missing service takes the
        // same path as a failed request and ends in the error toast.
        if (!service) throw std::runtime_error("Nessuna sessione");
        QCoro::Task<QJsonObject> sent = service->saveDayPassConfig(*body);
        saved = co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    // The sheet may have been closed during the await, in which case neither the route nor the
    // button may be touched and the result is dropped.
    if (!self) co_return;
    if (saved) {
        // m_saving stays true on this path, so no further save can start while the sheet is
        // closing.
        m_route.pop(*saved);
        co_return;
    }
    m_saving = false;
    if (m_saveButton) {
        m_saveButton->setLabel(QStringLiteral("Salva"));
        // Lifts the forced disabling from the start of the save and leaves the state to the button
        // again.
        m_saveButton->setEnabledOverride(std::nullopt);
    }
    showAppToast(this, deskApiErrorMessage(failure), ToastOptions::errorIf(true));
}

// Ends when the sheet has closed, and yields the config returned by the save if _save() popped the
// route. The config is copied into the build callback; the container is held by address and must
// outlive the sheet.
QCoro::Task<std::optional<QJsonObject>> showDayPassSettingsSheet(QWidget* context, core::ProviderContainer& container, QJsonObject config) {
    core::ProviderContainer* ref = &container;
    const std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [ref, config](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* sheet = new DayPassSettingsSheet(*ref, config);
        // The route has to be in place before the save button can be pressed, since _save() closes
        // the sheet through it.
        sheet->setRoute(route);
        QPointer<DayPassSettingsSheet> held(sheet);
        auto* save = new AppActionButton(QStringLiteral("Salva"), [held] {
            if (held) platform::runDetached(held->_save());
        }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("dayPassSave"));
        // The button lives in the header bar, outside the sheet widget, so the sheet needs this
        // pointer to relabel and disable it during a save.
        sheet->m_saveButton = save;
        return sheetFrame(600, QStringLiteral("Accesso giornaliero"), QStringLiteral("Prezzi, IVA, liberatoria e avvertenze"), {save}, sheet,
                          [route] { route.dismiss(); });
    };
    const AppSheetOptions options = dayPassSheetOptions(600);
    QCoro::Task<std::optional<QJsonObject>> shown = showAppBottomSheet<QJsonObject>(context, build, ClientColors::surface(), options);
    co_return co_await std::move(shown);
}

// A read-only view: the frame has no actions, its close callback only dismisses the route, and the
// sheet's result is discarded.
QCoro::Task<void> showDayPassLegalNotes(QWidget* context, QJsonObject config) {
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [config](const DialogRoute<bool>& route) -> QWidget* {
        return sheetFrame(560, QStringLiteral("Avvertenze legali"), QStringLiteral("Ingressi giornalieri"), {}, new DayPassLegalNotes(config),
                          [route] { route.dismiss(); });
    };
    const AppSheetOptions options = dayPassSheetOptions(560);
    QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(shown);
}
