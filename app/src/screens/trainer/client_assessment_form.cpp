/*
 * Shows a client's assessments, edits the newest one, and creates, saves or deletes them through
 * the panel's trainer service. The list itself belongs to the panel. This form holds the selected
 * id, the busy and unsaved flags and the edited values, as text in eight long-lived input widgets
 * and as chip choices in members. Data comes in through _applyAssessment, which fills those values
 * from a record, and goes out through collectedText, which turns them back into JSON. Filling and
 * drawing are separate steps, so a change of values or selection shows once rebuild has run. The
 * requests are coroutines, and after each wait they check that the form, the panel and the client
 * are still the ones they started with.
 */
#include "screens/trainer/client_assessment_form.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/ordered_json.h"
#include "core/wall_clock.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "screens/trainer/client_workout_log_panel.h"
#include "services/trainer_service.h"
#include "utils/client_log_rules.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace cl = client_log;

namespace {

using Catalogue = QList<QPair<QString, QString>>;
using AssessLook = TintedBox::Look;

// Builds one chip list from key and label pairs, keeping their order, which becomes the order of
// the chips on screen. Keys are read as Latin-1, so they must stay plain ASCII, while labels are
// UTF-8 because some have accents ("Capacità aerobica"). With translated false the label is shown
// as written, which suits bare numbers.
Catalogue assessCatalogue(std::initializer_list<std::pair<const char*, const char*>> rows, bool translated = true) {
    Catalogue out;
    for (const auto& [key, label] : rows)
        out.append({QString::fromLatin1(key), translated ? AppLang::t(QString::fromUtf8(label)) : QString::fromUtf8(label)});
    return out;
}

// The catalogues are functions and not constants so that AppLang::t runs on each call and a
// rebuild gets its labels from the language then in use. The keys are written into the record as
// they stand: renaming one would leave stored assessments without their selected chip.
Catalogue kTipologia() { return assessCatalogue({{"ectomorfo", "Ectomorfo"}, {"mesomorfo", "Mesomorfo"}, {"endomorfo", "Endomorfo"}}); }
Catalogue kPosturale() {
    return assessCatalogue({{"cifosi", "Cifosi"}, {"lordosi", "Lordosi"}, {"scoliosi", "Scoliosi"}, {"ginocchio_varo_valgo", "Ginocchio varo/valgo"},
                            {"spalle_anteposte", "Spalle anteposte"}, {"piede_piatto_cavo", "Piede piatto/cavo"}});
}
Catalogue kPatologie() {
    return assessCatalogue({{"tendinite", "Tendinite"}, {"periartrite", "Periartrite"}, {"dolori_cervicali", "Dolori cervicali"},
                            {"dolori_lombari", "Dolori lombari"}, {"sciatalgia", "Sciatalgia"}, {"contratture", "Contratture"},
                            {"dolore_articolare", "Dolore articolare"}, {"lesioni", "Lesioni (musc./legam./tendini)"}});
}
Catalogue kObiettivi() {
    return assessCatalogue({{"calo_peso", "Calo del peso"}, {"aumento_tono_massa", "Aumento tono-massa"}, {"capacita_aerobica", "Capacità aerobica"},
                            {"preparazione_sport", "Preparazione sport"}, {"fitness_generale", "Fitness generale"}});
}
Catalogue kSonno() { return assessCatalogue({{"scarso", "Scarso"}, {"nella_media", "Nella media"}, {"buono", "Buono"}}); }
Catalogue kStress() { return assessCatalogue({{"basso", "Basso"}, {"medio", "Medio"}, {"alto", "Alto"}}); }
Catalogue kLavoro() { return assessCatalogue({{"sedentario", "Sedentario"}, {"attivo", "Attivo"}, {"misto", "Misto"}}); }
// "5+" is not a number, so the weekly frequency is kept in the record as text, even for "1" to
// "4".
Catalogue kFrequenza() { return assessCatalogue({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5+", "5+"}}, false); }
// These keys look like the frequency ones but are stored as numbers: "45" is parsed when
// collected, and assessChoice turns it back into text when read.
Catalogue kTempo() { return assessCatalogue({{"30", "30"}, {"45", "45"}, {"60", "60"}, {"90", "90"}, {"120", "120"}}, false); }
// "si" and "no" exist in the form alone. The record holds true, false or null, converted in
// _applyAssessment and collectedText.
Catalogue kFumatore() { return assessCatalogue({{"si", "Sì"}, {"no", "No"}}); }

bool assessHasKey(const Catalogue& c, const QString& key) {
    return std::any_of(c.begin(), c.end(), [&](const auto& row) { return row.first == key; });
}

// Reads a loosely typed value as text. A bool is first turned into 1 or 0 so that it takes the
// same number format, and null, an array or an object gives an empty string.
QString assessText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return cl::numText(v.isBool() ? QJsonValue(v.toBool() ? 1 : 0) : v);
    return QString();
}

// Accepts a choice stored as text or as a number, so both "3" and 3 can select the chip "3". A
// value that is not in the catalogue gives nullopt, so no chip is selected and a later save writes
// null in its place.
std::optional<QString> assessChoice(const QJsonValue& v, const Catalogue& c) {
    const QString t = v.isString() ? v.toString() : v.isDouble() ? cl::numText(v) : QString();
    if (!t.isEmpty() && assessHasKey(c, t)) return t;
    return std::nullopt;
}

// A missing or malformed section reads as an empty object. The lookups that follow then find
// nothing and the fields of that section end up blank instead of keeping the previous assessment's
// values.
QJsonObject assessObject(const QJsonValue& v) { return v.isObject() ? v.toObject() : QJsonObject(); }

// An unanswered choice is written as an explicit null, so its key is still present in the text.
QByteArray assessOpt(const std::optional<QString>& v) { return v ? json::compact(*v) : QByteArray("null"); }

// A QSet has no defined order, so the flags are sorted to give the same text for the same
// selection: lordosi and cifosi come out as ["cifosi","lordosi"] whichever was tapped first.
QByteArray assessFlags(const QSet<QString>& flags) {
    QStringList sorted(flags.begin(), flags.end());
    std::sort(sorted.begin(), sorted.end());
    QList<QByteArray> items;
    for (const QString& f : sorted) items.append(json::compact(f));
    return json::arrayText(items);
}

QByteArray assessNumber(const QString& text) { return json::compact(cl::parseFormNumber(text)); }

QString assessDeleteText(const QString& d) {
    return AppLang::tArgs(QStringLiteral("La valutazione del {d} verrà eliminata definitivamente."), {{QStringLiteral("d"), d}});
}
QString assessItemText(const QString& d) { return AppLang::tArgs(QStringLiteral("Valutazione del {d}"), {{QStringLiteral("d"), d}}); }

// Brings ids to one text form, so that the number 42 and the string "42" compare equal. A missing
// id gives an empty string, which the callers also use for "nothing selected".
QString assessIdText(const QJsonValue& v) { return v.isDouble() ? QString::number(v.toInteger()) : v.toVariant().toString(); }

ConfirmDialogOptions assessDeleteOptions() {
    ConfirmDialogOptions o;
    o.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    o.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    o.danger = true;
    return o;
}

}  // namespace

// Creates the eight input widgets once, as hidden children of the form. Each rebuild moves these
// same widgets into the new view, so typed text survives without being copied. Nothing is laid out
// here: the column stays empty until rebuild runs.
ClientAssessmentForm::ClientAssessmentForm(ClientWorkoutLogPanel* panel) : QWidget(panel), m_panel(panel) {
    setObjectName(QStringLiteral("clientAssessments"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(12));
    const auto line = [this](const QString& name, bool number) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setFixedHeight(px(42));
        // The validator limits the characters and not the shape: "72,5" passes, but so does
        // "7.2,5". What such text means is decided by cl::parseFormNumber when the form is
        // collected.
        if (number) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), e));
        // textEdited is emitted for the user's typing and not for setText, so filling a line edit
        // from a record does not mark the form as changed.
        connect(e, &QLineEdit::textEdited, this, [this] { _markAssessmentDirty(); });
        e->hide();
        return e;
    };
    const auto lines = [this](const QString& name) {
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(name);
        e->setFixedHeight(px(64));
        // QPlainTextEdit has no signal for user edits alone: textChanged also fires on
        // setPlainText and clear. This is why m_applying must be set while the fields are filled
        // by code.
        connect(e, &QPlainTextEdit::textChanged, this, [this] { _markAssessmentDirty(); });
        e->hide();
        return e;
    };
    m_height = line(QStringLiteral("assessHeight"), true);
    m_weight = line(QStringLiteral("assessWeight"), true);
    m_posturaleAltro = line(QStringLiteral("assessPosturaleAltro"), false);
    m_patologieAltro = line(QStringLiteral("assessPatologieAltro"), false);
    m_obiettiviAltro = line(QStringLiteral("assessObiettiviAltro"), false);
    m_infortuni = lines(QStringLiteral("assessInfortuni"));
    m_interventi = lines(QStringLiteral("assessInterventi"));
    m_sport = lines(QStringLiteral("assessSport"));
    // The placeholders are translated once, with the widgets, while the labels around the fields
    // are translated again at each rebuild.
    m_posturaleAltro->setPlaceholderText(AppLang::t(QStringLiteral("Altre osservazioni posturali...")));
    m_patologieAltro->setPlaceholderText(AppLang::t(QStringLiteral("Altre patologie o dolori...")));
    m_obiettiviAltro->setPlaceholderText(AppLang::t(QStringLiteral("Altri obiettivi...")));
    m_infortuni->setPlaceholderText(AppLang::t(QStringLiteral("Es. distorsione caviglia dx 2023...")));
    m_interventi->setPlaceholderText(AppLang::t(QStringLiteral("Es. menisco 2019...")));
    m_sport->setPlaceholderText(AppLang::t(QStringLiteral("Attuali e passati...")));
}

// The first row of the panel's list is the one that may be edited: with ids 9, 7 and 4, selecting
// 9 gives true and selecting 7 or 4 gives false. The answer is worked out from the current list on
// each call, so adding or removing a row changes it at once.
bool ClientAssessmentForm::editable() const {
    const QJsonArray& list = m_panel->m_assessments;
    // The test for an empty selection matters when the first row has no id: its id text would be
    // empty too and would match "nothing selected".
    return !list.isEmpty() && !m_selected.isEmpty() && m_selected == assessIdText(list.first().toObject().value(QLatin1String("id")));
}

// Drops the state tied to one client. The busy flag has to be cleared here because a request that
// finds its client stale returns without touching it. The view is not redrawn.
void ClientAssessmentForm::resetForClient() {
    m_selected.clear();
    m_busy = false;
    m_dirty = false;
    _clearAssessmentForm();
}

// Takes over a changed list: the first row becomes the selection and its values replace those in
// the form, unsaved ones included. With an empty list both the selection and the fields are
// cleared. The caller has to redraw afterwards.
void ClientAssessmentForm::listLoaded() {
    const QJsonArray& list = m_panel->m_assessments;
    if (list.isEmpty()) {
        m_selected.clear();
        _clearAssessmentForm();
    } else {
        m_selected = assessIdText(list.first().toObject().value(QLatin1String("id")));
        _applyAssessment(list.first().toObject());
    }
    m_dirty = false;
}

void ClientAssessmentForm::_clearAssessmentForm() {
    // Clearing the multi-line fields emits textChanged, which would otherwise mark the blank form
    // as having unsaved changes.
    m_applying = true;
    for (QLineEdit* e : {m_height, m_weight, m_posturaleAltro, m_patologieAltro, m_obiettiviAltro}) e->clear();
    for (QPlainTextEdit* e : {m_infortuni, m_interventi, m_sport}) e->clear();
    m_applying = false;
    m_freq = m_time = m_tipologia = m_sonno = m_stress = m_lavoro = m_fumatore = std::nullopt;
    m_posturale.clear();
    m_patologie.clear();
    m_obiettivi.clear();
}

// Copies one record into the fields and the chip members, overwriting all of them, so nothing of
// the previously shown assessment remains. It changes neither m_selected nor m_dirty: callers set
// both, and then redraw because the chips are drawn from the members.
void ClientAssessmentForm::_applyAssessment(const QJsonObject& assessment) {
    const QJsonObject data = assessObject(assessment.value(QLatin1String("data")));
    const QJsonObject base = assessObject(data.value(QLatin1String("dati_base")));
    m_applying = true;
    m_height->setText(cl::numText(base.value(QLatin1String("altezza_cm"))));
    m_weight->setText(cl::numText(base.value(QLatin1String("peso_kg"))));
    m_freq = assessChoice(base.value(QLatin1String("frequenza_settimanale")), kFrequenza());
    m_time = assessChoice(base.value(QLatin1String("tempo_disponibile_min")), kTempo());
    m_tipologia = assessChoice(data.value(QLatin1String("tipologia_corporea")), kTipologia());
    // The three flag sections share one shape: a "flags" array and a free text "altro".
    const auto flags = [&](const char* key, QSet<QString>& set, QLineEdit* other) {
        const QJsonObject part = assessObject(data.value(QLatin1String(key)));
        set.clear();
        // Flags are not checked against the catalogue. One without a chip stays in the set unseen
        // and is written back by collectedText, whereas an unknown single choice is dropped.
        for (const QJsonValue& f : part.value(QLatin1String("flags")).toArray()) set.insert(assessText(f));
        other->setText(assessText(part.value(QLatin1String("altro"))));
    };
    flags("analisi_posturale", m_posturale, m_posturaleAltro);
    flags("patologie", m_patologie, m_patologieAltro);
    flags("obiettivi", m_obiettivi, m_obiettiviAltro);
    const QJsonObject history = assessObject(data.value(QLatin1String("anamnesi")));
    m_infortuni->setPlainText(assessText(history.value(QLatin1String("infortuni"))));
    m_interventi->setPlainText(assessText(history.value(QLatin1String("interventi"))));
    m_sport->setPlainText(assessText(history.value(QLatin1String("sport"))));
    const QJsonObject life = assessObject(data.value(QLatin1String("stile_di_vita")));
    m_sonno = assessChoice(life.value(QLatin1String("sonno")), kSonno());
    m_stress = assessChoice(life.value(QLatin1String("stress")), kStress());
    m_lavoro = assessChoice(life.value(QLatin1String("lavoro")), kLavoro());
    const QJsonValue smoker = life.value(QLatin1String("fumatore"));
    // Only a real JSON bool counts as an answer. Any other type leaves both chips unselected,
    // which is collected as null and not as "no".
    m_fumatore = smoker.isBool() ? std::optional<QString>(smoker.toBool() ? QStringLiteral("si") : QStringLiteral("no")) : std::nullopt;
    m_applying = false;
}

// Writes the whole form as JSON text, with the keys in the order given here and unanswered choices
// as null. Free text is trimmed. It reads the widgets as they are now, so callers take the result
// before they wait for a request.
QByteArray ClientAssessmentForm::collectedText() const {
    const auto part = [](const QSet<QString>& flags, const QLineEdit* other) {
        return json::objectText({{QStringLiteral("flags"), assessFlags(flags)}, {QStringLiteral("altro"), json::compact(other->text().trimmed())}});
    };
    // The chip key is text, so it is parsed to store the minutes as a number: "60" becomes 60. The
    // frequency goes through assessOpt and stays text.
    const QByteArray time = m_time ? json::compact(cl::parseFormNumber(*m_time)) : QByteArray("null");
    // Three states are kept apart: "si" gives true, "no" gives false, and no choice gives null.
    const QByteArray smoker = m_fumatore ? QByteArray(*m_fumatore == QLatin1String("si") ? "true" : "false") : QByteArray("null");
    return json::objectText({
        {QStringLiteral("dati_base"), json::objectText({{QStringLiteral("altezza_cm"), assessNumber(m_height->text())},
                                                        {QStringLiteral("peso_kg"), assessNumber(m_weight->text())},
                                                        {QStringLiteral("frequenza_settimanale"), assessOpt(m_freq)},
                                                        {QStringLiteral("tempo_disponibile_min"), time}})},
        {QStringLiteral("tipologia_corporea"), assessOpt(m_tipologia)},
        {QStringLiteral("analisi_posturale"), part(m_posturale, m_posturaleAltro)},
        {QStringLiteral("patologie"), part(m_patologie, m_patologieAltro)},
        {QStringLiteral("obiettivi"), part(m_obiettivi, m_obiettiviAltro)},
        {QStringLiteral("anamnesi"), json::objectText({{QStringLiteral("infortuni"), json::compact(m_infortuni->toPlainText().trimmed())},
                                                       {QStringLiteral("interventi"), json::compact(m_interventi->toPlainText().trimmed())},
                                                       {QStringLiteral("sport"), json::compact(m_sport->toPlainText().trimmed())}})},
        {QStringLiteral("stile_di_vita"), json::objectText({{QStringLiteral("sonno"), assessOpt(m_sonno)},
                                                            {QStringLiteral("stress"), assessOpt(m_stress)},
                                                            {QStringLiteral("lavoro"), assessOpt(m_lavoro)},
                                                            {QStringLiteral("fumatore"), smoker}})},
    });
}

// Parses the same text, so the object and the text cannot differ in content. QJsonObject sorts its
// keys, however, so the order chosen in collectedText exists in the text alone.
QJsonObject ClientAssessmentForm::_collectAssessmentData() const { return QJsonDocument::fromJson(collectedText()).object(); }

void ClientAssessmentForm::_markAssessmentDirty() {
    // Changes made by _clearAssessmentForm and _applyAssessment are not the user's and must not
    // count as unsaved.
    if (m_applying) return;
    const bool was = m_dirty;
    m_dirty = true;
    // Only the header changes its look: the field being typed in stays where it is.
    if (!was) refreshHeader();
}

// Switches to another assessment of the list. An empty id, the current one or one not in the list
// changes nothing. Unsaved edits are dropped without a question, and the toast tells the user so.
void ClientAssessmentForm::choose(const QString& id) {
    if (id.isEmpty() || id == m_selected) return;
    for (const QJsonValue& v : m_panel->m_assessments) {
        const QJsonObject a = v.toObject();
        if (assessIdText(a.value(QLatin1String("id"))) != id) continue;
        if (m_dirty) showAppToast(this, AppLang::t(QStringLiteral("Modifiche non salvate scartate")));
        m_selected = id;
        // The values must be in place before the rebuild, since the chips take their selected
        // state from the members while they are being built.
        _applyAssessment(a);
        m_dirty = false;
        rebuild();
        return;
    }
}

// Creates an assessment from a seed chosen in this order: the unsaved form, else the data of the
// newest assessment, else the client's height and weight. While an older assessment is on show the
// copy still comes from the newest: with 9, 7 and 4 listed and 4 selected, the seed is that of 9.
QCoro::Task<void> ClientAssessmentForm::_createAssessment() {
    if (m_busy) co_return;
    // The user can close the view while the request runs. The QPointers turn null when their
    // widget is destroyed, which is what makes the check after the wait possible.
    QPointer<ClientAssessmentForm> self(this);
    QPointer<ClientWorkoutLogPanel> panel(m_panel);
    // Kept by value, because the panel may show another client by the time the answer arrives.
    const QString clientId = m_panel->client().id;
    m_busy = true;
    // Redraws at once so that the buttons lose their callbacks, or the empty card shows its
    // spinner, before the request goes out.
    rebuild();
    QByteArray seed;
    const QJsonArray& list = m_panel->m_assessments;
    if (m_dirty) {
        seed = collectedText();
    } else if (!list.isEmpty()) {
        seed = QJsonDocument(assessObject(list.first().toObject().value(QLatin1String("data")))).toJson(QJsonDocument::Compact);
    } else {
        const TrainerClient& c = m_panel->client();
        // The profile's number takes the same route as a typed one, through text and
        // cl::parseFormNumber, so both reach the record in the same form. An absent value becomes
        // null.
        const QByteArray height = c.heightCm ? json::compact(cl::parseFormNumber(cl::numText(*c.heightCm))) : QByteArray("null");
        const QByteArray weight = c.weight ? json::compact(cl::parseFormNumber(cl::numText(*c.weight))) : QByteArray("null");
        seed = json::objectText({{QStringLiteral("dati_base"),
                                  json::objectText({{QStringLiteral("altezza_cm"), height}, {QStringLiteral("peso_kg"), weight}})}});
    }
    // The day is sent without a time, as in "2026-03-05".
    const QString date = core::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    TrainerService& service = m_panel->service();
    QJsonObject created;
    bool ok = false;
    try {
        created = co_await service.createClientAssessmentText(clientId, seed, date);
        ok = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("CREATE ASSESSMENT ERROR: %1").arg(QString::fromUtf8(e.what())));
    }
    // The order matters: the panel may be asked about staleness only once it is known to exist. A
    // late answer for another client must not enter the list now shown, and m_busy is left alone
    // because it may by then belong to that client's own request.
    if (!self || !panel || panel->_stale(clientId)) co_return;
    if (ok) {
        // The new record goes to the front, since editable() looks at the first row. The
        // assessment that was newest becomes read-only through this alone.
        panel->m_assessments.prepend(created);
        m_selected = assessIdText(created.value(QLatin1String("id")));
        _applyAssessment(created);
        m_dirty = false;
    } else {
        // After a failure the fields and the unsaved flag are untouched, so the user can try again
        // with the same input.
        showAppToast(this, AppLang::t(QStringLiteral("Creazione valutazione fallita")), ToastOptions::errorIf(true));
    }
    m_busy = false;
    rebuild();
}

// Sends the form's current values for the selected assessment. It does not test editable() itself:
// the header gives the Save button a callback only for the newest assessment, and a new caller
// would have to keep to the same rule.
QCoro::Task<void> ClientAssessmentForm::_saveAssessment() {
    if (m_selected.isEmpty() || m_busy) co_return;
    QPointer<ClientAssessmentForm> self(this);
    QPointer<ClientWorkoutLogPanel> panel(m_panel);
    const QString clientId = m_panel->client().id;
    // Taken before the wait, because the selection can move while the request runs and the answer
    // belongs to this id.
    const QString id = m_selected;
    m_busy = true;
    rebuild();
    const QByteArray data = collectedText();
    TrainerService& service = m_panel->service();
    QJsonObject saved;
    bool ok = false;
    try {
        saved = co_await service.updateAssessmentText(id, data);
        ok = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("SAVE ASSESSMENT ERROR: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self || !panel) co_return;
    // By now the server has answered, so the outcome is reported even if the panel has moved to
    // another client. Staleness only holds back the changes to the list and to this form's state.
    const bool stale = panel->_stale(clientId);
    if (ok) {
        if (!stale) {
            QJsonArray& list = panel->m_assessments;
            // The row is looked up again by id, as its position may have changed during the wait.
            // If it is gone, the list stays as it is.
            for (qsizetype i = 0; i < list.size(); ++i)
                if (assessIdText(list.at(i).toObject().value(QLatin1String("id"))) == id) {
                    list[i] = saved;
                    break;
                }
            m_dirty = false;
        }
        showAppToast(this, AppLang::t(QStringLiteral("Valutazione salvata")));
    } else {
        showAppToast(this, AppLang::t(QStringLiteral("Salvataggio fallito")), ToastOptions::errorIf(true));
    }
    // Past this point the flag and the view belong to the other client.
    if (stale) co_return;
    m_busy = false;
    rebuild();
}

QCoro::Task<void> ClientAssessmentForm::_deleteAssessment() {
    // Guarded like create and save: a deletion while one of them runs could
    // let a save bring the deleted assessment back.
    if (m_selected.isEmpty() || m_busy) co_return;
    QPointer<ClientAssessmentForm> self(this);
    QPointer<ClientWorkoutLogPanel> panel(m_panel);
    const QString id = m_selected;
    // Fetched for its date, which the question shows so that the user can tell which assessment is
    // about to go. Older assessments can be deleted too, not just the editable one.
    QJsonObject shown;
    for (const QJsonValue& v : m_panel->m_assessments)
        if (assessIdText(v.toObject().value(QLatin1String("id"))) == id) shown = v.toObject();
    const QString title = AppLang::t(QStringLiteral("Eliminare la valutazione?"));
    const QString message = assessDeleteText(cl::fmtAssessmentDate(shown.value(QLatin1String("date"))));
    const ConfirmDialogOptions options = assessDeleteOptions();
    // m_busy is not set while the question is open, so cancelling leaves nothing to undo. In
    // return another request may start meanwhile, which is why the flag is tested a second time
    // below.
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, message, options);
    // An empty answer counts as a refusal: the deletion goes on only after an explicit true.
    if (!self || !panel || !sure || !*sure || m_busy) co_return;
    const QString clientId = m_panel->client().id;
    m_busy = true;
    rebuild();
    TrainerService& service = m_panel->service();
    bool ok = false;
    try {
        co_await service.deleteAssessment(id);
        ok = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("DELETE ASSESSMENT ERROR: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self || !panel || panel->_stale(clientId)) co_return;
    m_busy = false;
    if (ok) {
        QJsonArray& list = panel->m_assessments;
        // Walking backwards keeps the remaining indexes valid. Going forwards, removing row 2
        // would move row 3 into its place and the loop would step over it.
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (assessIdText(list.at(i).toObject().value(QLatin1String("id"))) == id) list.removeAt(i);
        // Selects the new first row, so deleting the newest assessment makes the one before it
        // editable. If none is left, the form is cleared.
        listLoaded();
    } else {
        showAppToast(this, AppLang::t(QStringLiteral("Eliminazione fallita")), ToastOptions::errorIf(true));
    }
    // Redraws through the panel after success and failure alike. It comes last because m_busy and
    // the list must already have their final values.
    panel->rebuildNotes();
}

// ---- The view ----

QWidget* ClientAssessmentForm::chip(const QString& group, const QString& value) const {
    // Finds a chip by the group and value properties that chipView puts on it, since all chips
    // share one object name. Gives nullptr when the view holds no such chip.
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("assessChip")))
        if (w->property("group") == group && w->property("value") == value) return w;
    return nullptr;
}

// Builds one chip as a parentless widget that the caller must place in a layout. The selected
// state is fixed at this moment: a tap does not repaint the chip but changes the member behind it
// and rebuilds the view.
QWidget* ClientAssessmentForm::chipView(const QString& group, const QString& value, const QString& label, bool selected, std::function<void()> onTap) {
    const bool canEdit = editable();
    QColor accent = AppColors::primary();
    QColor fill = accent, border = accent;
    fill.setAlphaF(0.15);
    border.setAlphaF(0.40);
    auto* chip = new TintedBox(selected ? AssessLook{fill, border, 1, 999} : AssessLook{ClientColors::fg(0.04), ClientColors::fg(0.10), 1, 999});
    chip->setObjectName(QStringLiteral("assessChip"));
    chip->setProperty("group", group);
    chip->setProperty("value", value);
    chip->setProperty("selected", selected);
    // In an older assessment the chip gets no handler, so it shows its value without being able to
    // change it.
    if (canEdit) chip->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 10, 5);
    row->setSpacing(px(4));
    if (selected) row->addWidget(new AppAnyIcon(AppIcons::tickCircle, std::nullopt, 12, accent));
    // A selected chip keeps the accent colour even when read-only, so the recorded answers stay
    // legible. Unselected ones fade to the tertiary colour.
    const QColor ink = selected ? accent : canEdit ? ClientColors::textPrimary() : ClientColors::textTertiary();
    row->addWidget(ui::text(label, ui::TextStyle::of(12, selected ? 700 : 500, ink)));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// One choice out of a group, where a second tap on the selected chip takes the answer back: with
// "medio" selected, tapping "alto" stores "alto", and tapping "alto" again leaves no value. The
// value pointer is kept by the tap handlers, so it must point to something that outlives the
// chips, such as a member of the form.
QWidget* ClientAssessmentForm::singleChips(const QString& group, const Catalogue& catalogue, std::optional<QString>* value) {
    auto* box = new QWidget();
    auto* flow = new WrapLayout(px(6), px(6), box);
    for (const auto& [key, label] : catalogue) {
        const bool selected = value->has_value() && **value == key;
        // The key is copied into the handler because the catalogue is a temporary of the caller
        // and is gone by the time of a tap.
        flow->addWidget(chipView(group, key, label, selected, [this, value, key = key, selected] {
            if (selected) value->reset();
            else *value = key;
            m_dirty = true;
            rebuild();
        }));
    }
    return box;
}

// Any number of choices in a group, each tap adding or removing its own key. The handler asks the
// set again when tapped, and the set must outlive the chips like the value in singleChips.
QWidget* ClientAssessmentForm::multiChips(const QString& group, const Catalogue& catalogue, QSet<QString>* flags) {
    auto* box = new QWidget();
    auto* flow = new WrapLayout(px(6), px(6), box);
    for (const auto& [key, label] : catalogue) {
        const bool selected = flags->contains(key);
        flow->addWidget(chipView(group, key, label, selected, [this, flags, key = key] {
            if (flags->contains(key)) flags->remove(key);
            else flags->insert(key);
            m_dirty = true;
            rebuild();
        }));
    }
    return box;
}

// Wraps one of the long-lived inputs in a fresh box with its label and, if given, a unit. The
// input is moved and not copied, so it can stand in one place of the view at a time.
QWidget* ClientAssessmentForm::field(QWidget* input, const QString& label, const QString& suffix) {
    // The program's style draws the field's own box; the suffix sits beside it.
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    col->addWidget(ui::text(label, ui::TextStyle::of(11.5, 600, ClientColors::textSecondary())));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    // Qt hides a widget when its parent changes, so show() has to come after setParent, even for a
    // field that was visible before.
    input->setParent(box);
    input->show();
    // Set again at each rebuild, because the same widget serves the editable assessment and the
    // read-only ones.
    input->setEnabled(editable());
    input->setFont(ui::TextStyle::of(13, 500).font());
    row->addWidget(input, 1);
    if (!suffix.isEmpty()) row->addWidget(ui::text(suffix, ui::TextStyle::of(12, 600, ClientColors::textTertiary())));
    col->addLayout(row);
    return box;
}

// Puts a caption above a card that holds the children in the given order. Adding them to the
// card's layout makes the card their parent, so they are deleted along with it.
QWidget* ClientAssessmentForm::section(const QString& title, const QList<QWidget*>& children) {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    ui::TextStyle caps = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
    caps.letterSpacing = 1.2;
    col->addWidget(ui::text(title, caps));
    auto* card = new TintedBox(AssessLook{ClientColors::fg(0.03), ClientColors::fg(0.08), AppBorder::width(), 12});
    auto* inner = new QVBoxLayout(card);
    ui::padding(inner, 14, 12);
    inner->setSpacing(px(10));
    for (QWidget* c : children) inner->addWidget(c);
    col->addWidget(card);
    return box;
}

// Stands in for the whole form when the list is empty. A failed load offers a retry, a running
// request shows a spinner, and otherwise there is a button that creates the first assessment. The
// failure is kept apart from a truly empty list so that the user is not told there are no
// assessments when they could not be read.
QWidget* ClientAssessmentForm::emptyCard() {
    const bool failed = m_panel->m_assessmentsError;
    auto* card = new TintedBox(AssessLook{ClientColors::fg(0.03), ClientColors::fg(0.08), AppBorder::width(), 14});
    card->setObjectName(QStringLiteral("assessmentsEmpty"));
    auto* col = new QVBoxLayout(card);
    ui::padding(col, 20, 20);
    col->setSpacing(px(10));
    if (failed && !m_busy) {
        LoadErrorView::Options look;
        look.icon = AppIcons::documentText;
        look.messageName = QStringLiteral("assessmentsEmptyText");
        look.retryName = QStringLiteral("assessmentsRetry");
        auto* error = new LoadErrorView(m_panel->m_assessmentsFailure, AppLang::t(QStringLiteral("Impossibile caricare le valutazioni")), look, card);
        connect(error, &LoadErrorView::retryRequested, this, [this] {
            // The loading flag is set before the redraw, so that the redraw already sees it, and
            // the request follows last.
            m_panel->m_loadingAssessments = true;
            m_panel->rebuildNotes();
            m_panel->_loadAssessments();
        });
        col->addWidget(error);
        return card;
    }
    col->addWidget(new AppAnyIcon(AppIcons::documentText, std::nullopt, 26, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
    QLabel* text = ui::text(failed ? AppLang::t(QStringLiteral("Impossibile caricare le valutazioni"))
                                   : AppLang::t(QStringLiteral("Nessuna valutazione per questo cliente")),
                            ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("assessmentsEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    if (m_busy) {
        col->addWidget(new KitSpinner(18, AppColors::primary()), 0, Qt::AlignHCenter);
    } else {
        auto* first = new AppActionButton(AppLang::t(QStringLiteral("Crea la prima valutazione")), [this] { _createAssessment(); },
                                          AppActionVariant::primary);
        first->setObjectName(QStringLiteral("assessmentsCreateFirst"));
        col->addWidget(first, 0, Qt::AlignHCenter);
    }
    return card;
}

// Builds the row with the picker and the three actions from the current state. It has no link to
// later changes, so whoever changes the busy or unsaved flag must call rebuild or refreshHeader.
QWidget* ClientAssessmentForm::header() {
    const bool canEdit = editable();
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("assessmentHeader"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    QList<AppDropdownItem> items;
    for (const QJsonValue& v : m_panel->m_assessments) {
        const QJsonObject a = v.toObject();
        items.append({assessIdText(a.value(QLatin1String("id"))), assessItemText(cl::fmtAssessmentDate(a.value(QLatin1String("date"))))});
    }
    auto* pick = new AppDropdown(m_selected, items, [this](const QVariant& v) { choose(v.toString()); });
    pick->setObjectName(QStringLiteral("assessmentPicker"));
    row->addWidget(pick, 1);
    // While a request runs, delete, create and save get an empty callback, in line with the busy
    // checks inside the methods themselves. Delete and create do not depend on canEdit, so they
    // are offered for older assessments as well.
    auto* bin = new AppActionIconButton(AppIcons::trash, m_busy ? std::function<void()>() : [this] { _deleteAssessment(); });
    bin->setObjectName(QStringLiteral("assessmentDelete"));
    row->addWidget(bin);
    auto* fresh = new AppActionButton(AppLang::t(QStringLiteral("Nuova")), m_busy ? std::function<void()>() : [this] { _createAssessment(); });
    fresh->setObjectName(QStringLiteral("assessmentNew"));
    fresh->setIcon(AppIcons::add);
    row->addWidget(fresh);
    // The highlighted look tells the user that there are unsaved changes. Save also works without
    // them and then sends the same values again.
    const AppActionVariant look = canEdit && m_dirty ? AppActionVariant::primary : AppActionVariant::neutral;
    auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), canEdit && !m_busy ? [this] { _saveAssessment(); } : std::function<void()>(),
                                     look);
    save->setObjectName(QStringLiteral("assessmentSave"));
    save->setBusy(m_busy && canEdit);
    row->addWidget(save);
    return box;
}

// Swaps the header alone. A full rebuild would hide and reparent the input being typed in, which
// costs it the keyboard focus. With an empty list there is no header and nothing happens.
void ClientAssessmentForm::refreshHeader() {
    if (!m_header) return;
    const int at = m_column->indexOf(m_header);
    QWidget* old = m_header;
    m_header = header();
    // The new header goes in at the old one's index, which pushes the old one down by one place,
    // and only then is the old one taken out. The index must therefore be read before either step.
    // The max covers indexOf giving -1.
    m_column->insertWidget(std::max(0, at), m_header);
    m_column->removeWidget(old);
    ui::discard(old);
}

// Draws the whole view again from the list, the selection and the members, without changing any
// value.
void ClientAssessmentForm::rebuild() {
    // The kept fields leave the old view first.
    for (QWidget* f : std::initializer_list<QWidget*>{m_height, m_weight, m_posturaleAltro, m_patologieAltro, m_obiettiviAltro, m_infortuni,
                                                       m_interventi, m_sport}) {
        // Qt deletes children together with their parent, so a field still inside an old box would
        // be lost when that box is discarded. Fields that get no place in the new view, as with an
        // empty list, stay hidden under the form.
        f->hide();
        f->setParent(this);
    }
    ui::clear(m_column);
    // The old header went with the cleared column. The null also covers the early return below,
    // where no new header is made and refreshHeader must have nothing to replace.
    m_header = nullptr;
    if (m_panel->m_assessments.isEmpty()) {
        m_column->addWidget(emptyCard());
        return;
    }
    const bool canEdit = editable();
    m_header = header();
    m_column->addWidget(m_header);
    // Explains why the fields and chips of an older assessment do not react.
    if (!canEdit) {
        QColor warn = ClientColors::warning();
        QColor fill = warn, border = warn;
        fill.setAlphaF(0.12);
        border.setAlphaF(0.35);
        auto* banner = new TintedBox(AssessLook{fill, border, 1, 10});
        banner->setObjectName(QStringLiteral("assessmentReadOnly"));
        auto* brow = new QHBoxLayout(banner);
        ui::padding(brow, 12, 8);
        brow->setSpacing(px(8));
        brow->addWidget(new AppAnyIcon(AppIcons::warning, std::nullopt, 15, warn));
        QLabel* t = ui::text(AppLang::t(QString::fromUtf8("Valutazione storica — sola lettura. Solo l'ultima è modificabile.")),
                             ui::TextStyle::of(12, 600, ClientColors::isLight() ? QColor::fromRgba(0xFF8A6D00) : warn));
        t->setWordWrap(true);
        brow->addWidget(t, 1);
        m_column->addWidget(banner);
    }
    const auto caption = [](const QString& t) { return ui::text(t, ui::TextStyle::of(11.5, 600, ClientColors::textSecondary())); };
    // Height and weight share one row, in equal parts.
    auto* sizes = new QWidget();
    auto* srow = new QHBoxLayout(sizes);
    srow->setContentsMargins(0, 0, 0, 0);
    srow->setSpacing(px(10));
    srow->addWidget(field(m_height, AppLang::t(QStringLiteral("Altezza")), QStringLiteral("cm")), 1);
    srow->addWidget(field(m_weight, AppLang::t(QStringLiteral("Peso")), QStringLiteral("kg")), 1);
    m_column->addWidget(section(QStringLiteral("DATI BASE"),
                                {sizes, caption(AppLang::t(QStringLiteral("Frequenza settimanale (allenamenti)"))),
                                 singleChips(QStringLiteral("freq"), kFrequenza(), &m_freq),
                                 caption(AppLang::t(QStringLiteral("Tempo disponibile a sessione (min)"))),
                                 singleChips(QStringLiteral("tempo"), kTempo(), &m_time)}));
    m_column->addWidget(section(QStringLiteral("TIPOLOGIA CORPOREA"), {singleChips(QStringLiteral("tipologia"), kTipologia(), &m_tipologia)}));
    m_column->addWidget(section(QStringLiteral("ANALISI POSTURALE"),
                                {multiChips(QStringLiteral("posturale"), kPosturale(), &m_posturale),
                                 field(m_posturaleAltro, AppLang::t(QStringLiteral("Altro")))}));
    m_column->addWidget(section(QStringLiteral("PATOLOGIE"), {multiChips(QStringLiteral("patologie"), kPatologie(), &m_patologie),
                                                             field(m_patologieAltro, AppLang::t(QStringLiteral("Altro")))}));
    m_column->addWidget(section(QStringLiteral("OBIETTIVI"), {multiChips(QStringLiteral("obiettivi"), kObiettivi(), &m_obiettivi),
                                                             field(m_obiettiviAltro, AppLang::t(QStringLiteral("Altro")))}));
    m_column->addWidget(section(QStringLiteral("ANAMNESI & INFORTUNI"),
                                {field(m_infortuni, AppLang::t(QStringLiteral("Infortuni pregressi"))),
                                 field(m_interventi, AppLang::t(QStringLiteral("Interventi chirurgici"))),
                                 field(m_sport, AppLang::t(QStringLiteral("Sport praticati")))}));
    // Each group name given here ends up in the chips' "group" property and is what chip()
    // searches for, so it has to differ from section to section.
    m_column->addWidget(section(QStringLiteral("STILE DI VITA"),
                                {caption(AppLang::t(QStringLiteral("Sonno"))), singleChips(QStringLiteral("sonno"), kSonno(), &m_sonno),
                                 caption(QStringLiteral("Stress")), singleChips(QStringLiteral("stress"), kStress(), &m_stress),
                                 caption(AppLang::t(QStringLiteral("Lavoro"))), singleChips(QStringLiteral("lavoro"), kLavoro(), &m_lavoro),
                                 caption(AppLang::t(QStringLiteral("Fumatore"))), singleChips(QStringLiteral("fumatore"), kFumatore(), &m_fumatore)}));
}
