/*
 * Lets the user decide, for each plan group in the import, whether to create a plan, link an
 * existing one or leave the clients without one. The constructor seeds the choices by group key;
 * the setters change them, and those whose change alters what is drawn call rebuild(), which
 * discards the cards and the footer and draws them again from the stored state. Handlers that sit
 * on those discarded widgets therefore post their work to the event loop or wait for a menu's
 * answer first. The result leaves through m_done, as a map from confirm() or as nullopt on going
 * back, and showImportPlansStep() turns it into the answer of a bottom sheet.
 */
#include "widgets/client_record/client_import_plans_step.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ci = client_import;

namespace {

// The sheet's width on a desktop window.
constexpr double kPlansSheetWidth = 760;

// The Italian text itself is what gets passed to AppLang::t. It is decoded as UTF-8 so that
// accented letters, as in "Già", reach the lookup intact.
QString plansT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// A mode other than "create" or "existing" reads as unlinked, which matches the last branch of
// planCard().
QString plansModeLabel(const QString& mode) {
    if (mode == QLatin1String("create")) return plansT("Crea un piano nuovo");
    if (mode == QLatin1String("existing")) return plansT("Collega a un piano esistente");
    return plansT("Non collegare a un piano");
}

// One has its own wording because the plural pattern would give "1 clienti"; zero takes the
// plural.
QString plansClients(int n) {
    return n == 1 ? plansT("1 cliente") : AppLang::tArgs(QStringLiteral("{n} clienti"), {{"n", n}});
}

// Up to three names are listed in full. With five clients A to E the result is "A, B, C e altri
// 2". The same limit of three decides in planCard() whether the button for the full list appears.
QString plansWho(const QStringList& clients) {
    if (clients.size() <= 3) return clients.join(QStringLiteral(", "));
    return AppLang::tArgs(QStringLiteral("{names} e altri {n}"),
                          {{"names", clients.mid(0, 3).join(QStringLiteral(", "))}, {"n", int(clients.size()) - 3}});
}

// A selector box: the label (dimmed as a placeholder) and a chevron.
// What a screen reader calls a field of a plan's card: what it holds and
// the plan it is for ("Prezzo in euro per "Annuale"").
QString plansFieldName(const char* field, const QString& plan) {
    // Only the field's name is translated; the plan's name comes from the import and is inserted
    // as it stands.
    return AppLang::tArgs(QStringLiteral("{field} per \"{plan}\""), {{"field", plansT(field)}, {"plan", plan}});
}

// A selector: read as what it chooses for the plan and what it shows now, without the chevron.
AppActionButton* plansSelect(const QString& label, const QString& objectName, std::function<void()> onPressed,
                             const QString& accessibleName) {
    // The chevron goes on the visible text alone. The accessible name is built from the plain
    // label, so callers must pass the current value as the label.
    auto* b = new AppActionButton(label + QStringLiteral("  ▾"), std::move(onPressed));
    b->setObjectName(objectName);
    b->setAccessibleName(accessibleName + QStringLiteral(": ") + label);
    return b;
}

// The text is set in the constructor, before a caller can connect textChanged, so filling the
// field does not write back into the choices.
QLineEdit* plansField(const QString& hint, const QString& text, const QString& objectName) {
    auto* f = new QLineEdit(text);
    f->setObjectName(objectName);
    f->setPlaceholderText(hint);
    f->setMinimumHeight(int(px(34)));
    // HexArgb keeps the alpha channel of the colours in the style sheet; a plain hex name would
    // drop it and turn translucent colours opaque.
    f->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %2px; padding: 0 %3px; background: %4; color: %5; }")
                         .arg(ClientColors::border().name(QColor::HexArgb), QString::number(px(10)), QString::number(px(8)),
                              ClientColors::elevated().name(QColor::HexArgb), ClientColors::textPrimary().name(QColor::HexArgb)));
    return f;
}

}  // namespace

// Keeps its own copies of the plans and groups, seeds the choices, and builds the parts that stay
// for the widget's lifetime: the title bar, the scroll area and the footer's container. What goes
// inside the last two is left to rebuild().
ImportPlansStep::ImportPlansStep(QList<QJsonObject> existingPlans, QList<ci::ImportPlanGroup> groups, int importCount, Done done,
                                 QWidget* parent)
    : QWidget(parent), m_existing(std::move(existingPlans)), m_groups(std::move(groups)), m_importCount(importCount),
      m_done(std::move(done)) {
    setObjectName(QStringLiteral("importPlansStep"));
    // The group's key ties a choice to its card, so it must be unique: two groups with one key
    // would share a single choice.
    for (const ci::ImportPlanGroup& g : m_groups) m_choices.insert(g.key, ci::initialChoice(g));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This adds up the sizes of the groups, so a client listed under two plans counts twice in the
    // subtitle.
    int clients = 0;
    for (const ci::ImportPlanGroup& g : m_groups) clients += int(g.clients.size());
    // The handlers hold this guarded pointer instead of a bare "this", since a posted call may run
    // after the step has been destroyed.
    QPointer<ImportPlansStep> self(this);
    column->addWidget(new AppModuleBar(plansT("Piani dei clienti"),
                                       AppLang::tArgs(QStringLiteral("{n} piani nel file · {c} clienti"),
                                                      {{"n", int(m_groups.size())}, {"c", clients}}),
                                       {}, [self] {
                                           // Closing answers nullopt, the same as the back button.
                                           // The call is posted because the answer may tear down
                                           // the sheet, and with it the bar whose handler is still
                                           // running.
                                           if (self) QTimer::singleShot(0, self, [self] { if (self && self->m_done) self->m_done(std::nullopt); });
                                       }));
    auto* scroll = new QScrollArea();
    // The content follows the width of the viewport, which lets the word-wrapped labels break at
    // the visible edge instead of asking for horizontal scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    m_body = new QVBoxLayout(content);
    ui::padding(m_body, 20, 14);
    ui::spacing(m_body, 12);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    column->addWidget(ui::hairline());
    m_footer = new QWidget();
    // The layout installs itself on m_footer, and rebuild() fetches it back through layout() with
    // a static cast, so it has to remain a QHBoxLayout.
    new QHBoxLayout(m_footer);
    column->addWidget(m_footer);
    // Must come last, as rebuild() fills m_body and m_footer and reads m_choices.
    rebuild();
}

// Groups without an exact match, in file order. They may still carry a suggestion, which is only a
// similar plan and does not count as a match.
QList<ci::ImportPlanGroup> ImportPlansStep::missing() const {
    QList<ci::ImportPlanGroup> out;
    for (const ci::ImportPlanGroup& g : m_groups)
        if (!g.match) out.append(g);
    return out;
}

QList<ci::ImportPlanGroup> ImportPlansStep::matched() const {
    QList<ci::ImportPlanGroup> out;
    for (const ci::ImportPlanGroup& g : m_groups)
        if (g.match) out.append(g);
    return out;
}

// Derived from the choices instead of stored, so the switch cannot drift from the cards: with
// three unmatched groups, moving one to "none" turns it off. With no unmatched groups the answer
// is false.
bool ImportPlansStep::autoCreate() const {
    const QList<ci::ImportPlanGroup> m = missing();
    if (m.isEmpty()) return false;
    for (const ci::ImportPlanGroup& g : m)
        if (m_choices.value(g.key).mode != QLatin1String("create")) return false;
    return true;
}

// Counts over all the choices, so a matched group that the user set to "create" is included,
// unlike in autoCreate().
int ImportPlansStep::newPlans() const {
    int n = 0;
    for (const ci::PlanChoice& c : m_choices)
        if (c.mode == QLatin1String("create")) ++n;
    return n;
}

// Changes the mode and keeps the other fields, so a typed name or price is still there when the
// user returns to "create".
void ImportPlansStep::setMode(const QString& key, const QString& mode) {
    ci::PlanChoice& c = m_choices[key];
    c.mode = mode;
    // Linking needs a plan id. If none was chosen before, the exact match is preferred and then
    // the suggestion; with neither, the id stays unset and the card shows its placeholder. An id
    // that is already set is left alone.
    if (mode == QLatin1String("existing") && (!c.existingId || c.existingId->isEmpty())) {
        for (const ci::ImportPlanGroup& g : m_groups) {
            if (g.key != key) continue;
            if (g.match) c.existingId = g.match->value("id").toVariant().toString();
            else if (g.suggestion) c.existingId = g.suggestion->value("id").toVariant().toString();
        }
    }
    rebuild();
}

// The rebuild is needed because the selector's label is drawn from the chosen id.
void ImportPlansStep::setExistingId(const QString& key, const QString& id) {
    m_choices[key].existingId = id;
    rebuild();
}

// Name and price are stored without a rebuild. They change on each keystroke, and a rebuild would
// destroy the field being typed in, along with its focus and cursor.
void ImportPlansStep::setName(const QString& key, const QString& name) { m_choices[key].name = name; }
void ImportPlansStep::setPrice(const QString& key, const QString& price) { m_choices[key].price = price; }

void ImportPlansStep::setMonths(const QString& key, int months) {
    m_choices[key].months = months;
    rebuild();
}

// Sets the mode and the id together, so the suggested plan replaces an id picked earlier, which
// setMode("existing") alone would have kept.
void ImportPlansStep::useSuggestion(const QString& key) {
    for (const ci::ImportPlanGroup& g : m_groups)
        if (g.key == key && g.suggestion) {
            m_choices[key].mode = QStringLiteral("existing");
            m_choices[key].existingId = g.suggestion->value("id").toVariant().toString();
        }
    rebuild();
}

// Overwrites the mode of every unmatched group, including one the user had linked to an existing
// plan; matched groups are not touched. Turning it off gives "none" and does not bring back the
// earlier modes.
void ImportPlansStep::setAuto(bool on) {
    for (const ci::ImportPlanGroup& g : missing()) m_choices[g.key].mode = on ? QStringLiteral("create") : QStringLiteral("none");
    rebuild();
}

// The open lists are remembered by key outside the cards, so they survive the rebuild that follows
// any other change.
void ImportPlansStep::toggleExpanded(const QString& key) {
    if (m_expanded.contains(key)) m_expanded.remove(key);
    else m_expanded.insert(key);
    rebuild();
}

// Validation and conversion both happen in planMap(). An error is shown as a toast and the step
// stays open with its choices untouched; only a valid result reaches m_done.
void ImportPlansStep::confirm() {
    const ci::PlanMapResult result = ci::planMap(m_groups, m_choices);
    if (result.error) {
        showAppToast(this, *result.error, ToastOptions::errorIf(true));
        return;
    }
    QPointer<ImportPlansStep> self(this);
    const QJsonObject map = result.map;
    // The map is copied into the posted call because the local result is gone by the time it runs.
    // Posting also lets the button's press handler return before the sheet closes.
    QTimer::singleShot(0, this, [self, map] {
        if (self && self->m_done) self->m_done(map);
    });
}

// The width is a fixed wish, while the height follows the layout.
QSize ImportPlansStep::sizeHint() const { return {px(kPlansSheetWidth), QWidget::sizeHint().height()}; }

void ImportPlansStep::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The cards have two arrangements, and only crossing this threshold matters: going from 800 to
    // 700 scaled pixels does nothing, going from 600 to 500 rebuilds once.
    const bool wide = width() >= px(560);
    if (wide != m_wide) {
        m_wide = wide;
        QPointer<ImportPlansStep> self(this);
        // Posted so that widgets are not deleted and created while the layout is still handling
        // the resize. m_wide is already updated, so further resize events on the same side post
        // nothing more.
        QTimer::singleShot(0, this, [self] {
            if (self) self->rebuild();
        });
    }
}

// Draws everything from m_groups, m_choices, m_expanded and m_wide. Whatever lives only in a child
// widget is lost here, so new state that must last belongs in a member.
void ImportPlansStep::rebuild() {
    ui::clear(m_body);
    QLabel* intro = ui::text(plansT("Il file dice che piano ha ogni cliente. Scegli come riportarlo nell'app: un piano nuovo viene "
                                    "creato una volta sola per tutti i clienti che lo hanno, e poi lo trovi nella lista piani."),
                             ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    m_body->addWidget(intro);
    QPointer<ImportPlansStep> self(this);
    const QList<ci::ImportPlanGroup> unmatched = missing();
    // The automatic panel and its cards appear only if some group lacks a match; otherwise the
    // switch would have nothing to act on.
    if (!unmatched.isEmpty()) {
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.08f);
        auto* panel = new TintedBox({fill, QColor(), 0, 12});
        panel->setObjectName(QStringLiteral("importPlansAuto"));
        auto* h = new QHBoxLayout(panel);
        ui::padding(h, 14, 10);
        auto* texts = new QVBoxLayout();
        texts->addWidget(ui::text(plansT("Crea e assegna in automatico i piani mancanti"), ui::TextStyle::of(13.5, 600, ClientColors::textPrimary())));
        texts->addWidget(ui::text(unmatched.size() == 1 ? plansT("1 piano del file non esiste ancora nell'app")
                                                        : AppLang::tArgs(QStringLiteral("{n} piani del file non esistono ancora nell'app"),
                                                                         {{"n", int(unmatched.size())}}),
                                  ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
        h->addLayout(texts, 1);
        auto* sw = new AppSwitch(autoCreate());
        sw->setObjectName(QStringLiteral("importPlansAutoSwitch"));
        // setAuto() rebuilds and so removes this very switch, which is why the call waits until
        // the toggle handler has returned.
        sw->setOnToggled([self](bool on) {
            if (self) QTimer::singleShot(0, self, [self, on] { if (self) self->setAuto(on); });
        });
        h->addWidget(sw, 0, Qt::AlignVCenter);
        m_body->addWidget(panel);
        m_body->addWidget(ui::text(AppLang::tArgs(QStringLiteral("Non corrispondono a nessun piano ({n})"), {{"n", int(unmatched.size())}}),
                                   ui::TextStyle::of(12, 700, ClientColors::textSecondary())));
        for (const ci::ImportPlanGroup& g : unmatched) m_body->addWidget(planCard(g));
    }
    const QList<ci::ImportPlanGroup> done = matched();
    if (!done.isEmpty()) {
        m_body->addWidget(ui::text(AppLang::tArgs(QStringLiteral("Già nell'app ({n})"), {{"n", int(done.size())}}),
                                   ui::TextStyle::of(12, 700, ClientColors::textSecondary())));
        for (const ci::ImportPlanGroup& g : done) m_body->addWidget(planCard(g));
    }
    // The stretch takes the spare height, keeping a few cards at the top instead of spreading them
    // out.
    m_body->addStretch(1);

    auto* footer = static_cast<QHBoxLayout*>(m_footer->layout());
    ui::clear(footer);
    ui::padding(footer, 20, 12);
    ui::spacing(footer, 10);
    const int n = newPlans();
    // With no new plans the label is empty but still added: its stretch factor keeps the two
    // buttons at the right edge.
    QLabel* count = ui::text(n == 0 ? QString() : n == 1 ? plansT("1 piano nuovo") : AppLang::tArgs(QStringLiteral("{n} piani nuovi"), {{"n", n}}),
                             ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
    count->setObjectName(QStringLiteral("importPlansNewCount"));
    footer->addWidget(count, 1);
    auto* back = new AppActionButton(plansT("Indietro"), [self] {
        if (self) QTimer::singleShot(0, self, [self] { if (self && self->m_done) self->m_done(std::nullopt); });
    });
    back->setObjectName(QStringLiteral("importPlansBack"));
    footer->addWidget(back);
    // The number is the import count given at construction and does not depend on the choices.
    // confirm() can be called directly here because it does not rebuild and posts its own answer.
    auto* go = new AppActionButton(AppLang::tArgs(QStringLiteral("Importa {n}"), {{"n", m_importCount}}), [self] {
        if (self) self->confirm();
    }, AppActionVariant::primary);
    go->setObjectName(QStringLiteral("importPlansConfirm"));
    footer->addWidget(go);
}

// Draws one group from a snapshot of its choice: the head, the sentence on who has the plan, the
// suggestion if it applies, the mode selector, and then the controls for that mode. The caller
// places the returned card in a layout, which gives it a parent.
QWidget* ImportPlansStep::planCard(const ci::ImportPlanGroup& g) {
    const ci::PlanChoice c = m_choices.value(g.key);
    auto* card = new TintedBox({ClientColors::elevated(), ClientColors::border(), 1, 14});
    card->setObjectName(QStringLiteral("importPlan_") + g.key);
    card->setProperty("mode", c.mode);
    auto* v = new QVBoxLayout(card);
    ui::padding(v, 14, 12);
    ui::spacing(v, 8);
    auto* head = new QHBoxLayout();
    head->addWidget(ui::text(g.name, ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
    head->addWidget(ui::text(plansClients(int(g.clients.size())), ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
    v->addLayout(head);
    // Italian needs "ha" for one client and "hanno" for several, so the whole sentence is chosen,
    // not just a word in it.
    const bool one = g.clients.size() == 1;
    const QString who = plansWho(g.clients);
    QString sentence;
    if (g.match)
        sentence = AppLang::tArgs(one ? QStringLiteral("{who} ha questo piano, che nell'app si chiama \"{plan}\".")
                                      : QStringLiteral("{who} hanno questo piano, che nell'app si chiama \"{plan}\"."),
                                  {{"who", who}, {"plan", g.match->value("name").toString()}});
    else
        sentence = AppLang::tArgs(one ? QStringLiteral("{who} ha questo piano, che non corrisponde a nessuno dei piani esistenti.")
                                      : QStringLiteral("{who} hanno questo piano, che non corrisponde a nessuno dei piani esistenti."),
                                  {{"who", who}});
    QLabel* line = ui::text(sentence, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("importPlanSentence"));
    line->setWordWrap(true);
    v->addWidget(line);
    QPointer<ImportPlansStep> self(this);
    // The handlers copy the key because g refers to an element of a list local to rebuild(), which
    // no longer exists when a button is pressed.
    const QString key = g.key;
    // Up to three clients the sentence already names everyone, so no button is needed.
    if (g.clients.size() > 3) {
        const bool open = m_expanded.contains(key);
        auto* link = new AppActionButton(open ? plansT("Nascondi elenco")
                                              : AppLang::tArgs(QStringLiteral("Mostra tutti ({n})"), {{"n", int(g.clients.size())}}),
                                         [self, key] {
                                             if (self) QTimer::singleShot(0, self, [self, key] { if (self) self->toggleExpanded(key); });
                                         });
        link->setObjectName(QStringLiteral("importPlanShowAll"));
        v->addWidget(link, 0, Qt::AlignLeft);
        if (open) {
            auto* names = new QWidget();
            auto* wrap = new WrapLayout(int(px(6)), int(px(6)), names);
            for (const QString& n : g.clients) {
                auto* chip = new TintedBox({ClientColors::surface(), ClientColors::border(), 1, 999});
                auto* cl = new QHBoxLayout(chip);
                ui::padding(cl, 8, 3);
                cl->addWidget(ui::text(n, ui::TextStyle::of(11.5, 500, ClientColors::textPrimary())));
                wrap->addWidget(chip);
            }
            v->addWidget(names);
        }
    }
    // Hidden once the mode is "existing", where the plan is chosen in the selector instead. It
    // returns if the user goes back to another mode.
    if (g.suggestion && c.mode != QLatin1String("existing")) {
        auto* row = new QHBoxLayout();
        row->addWidget(ui::text(AppLang::tArgs(QStringLiteral("Simile a \"{s}\", già nell'app"), {{"s", g.suggestion->value("name").toString()}}),
                                ui::TextStyle::of(12.5, 500, AppColors::primary())),
                       1);
        auto* use = new AppActionButton(plansT("Usa questo"), [self, key] {
            if (self) QTimer::singleShot(0, self, [self, key] { if (self) self->useSuggestion(key); });
        });
        use->setObjectName(QStringLiteral("importPlanUseSuggestion"));
        row->addWidget(use);
        v->addLayout(row);
    }
    // Created with an empty handler and given the real one below, since the handler needs the
    // button itself as the menu's anchor.
    AppActionButton* mode =
        plansSelect(plansModeLabel(c.mode), QStringLiteral("importPlanMode"), {}, plansFieldName("Piano nell'app", g.name));
    QPointer<AppActionButton> modeAnchor(mode);
    const bool hasPlans = !m_existing.isEmpty();
    mode->setOnPressed([self, modeAnchor, key, hasPlans] {
        if (!self || !modeAnchor) return;
        QList<QPair<QVariant, QString>> choices{{QStringLiteral("create"), plansModeLabel(QStringLiteral("create"))}};
        // Linking is offered only when there is at least one plan to link to.
        if (hasPlans) choices.append({QStringLiteral("existing"), plansModeLabel(QStringLiteral("existing"))});
        choices.append({QStringLiteral("none"), plansModeLabel(QStringLiteral("none"))});
        AnchoredMenuOptions o;
        // Read from m_choices at the time of the press, not from the snapshot the card was drawn
        // with.
        o.selected = self->m_choices.value(key).mode;
        // The coroutine lambda captures nothing and takes all it needs as by-value parameters.
        // Those are kept in the coroutine's frame, whereas captures would live in the local "run"
        // object, which is gone while the menu is still open.
        auto run = [](QPointer<ImportPlansStep> step, QPointer<AppActionButton> a, QString k, QList<QPair<QVariant, QString>> items,
                      AnchoredMenuOptions options) -> QCoro::Task<void> {
            const std::optional<QVariant> chosen = co_await showAnchoredMenu(a, items, options);
            // The step may have been destroyed during the wait, so it is checked again. Dismissing
            // the menu gives no value and leaves the choice as it was.
            if (step && chosen) step->setMode(k, chosen->toString());
        };
        platform::runDetached(run(self, modeAnchor, key, choices, o));
    });
    v->addWidget(mode, 0, Qt::AlignLeft);
    if (c.mode == QLatin1String("create")) {
        QLineEdit* name = plansField(plansT("Nome del piano"), c.name, QStringLiteral("importPlanName"));
        name->setAccessibleName(plansFieldName("Nome del piano", g.name));
        QObject::connect(name, &QLineEdit::textChanged, this, [self, key](const QString& t) {
            if (self) self->setName(key, t);
        });
        QLineEdit* price = plansField(plansT("Prezzo"), c.price, QStringLiteral("importPlanPrice"));
        price->setAccessibleName(plansFieldName("Prezzo in euro", g.name));
        // Filters characters only: "1.234,50" can be typed, "12 €" cannot. Whether the text makes
        // a valid amount is settled in confirm().
        price->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), price));
        price->setFixedWidth(int(px(110)));
        QObject::connect(price, &QLineEdit::textChanged, this, [self, key](const QString& t) {
            if (self) self->setPrice(key, t);
        });
        auto* euro = ui::text(QStringLiteral("€"), ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
        AppActionButton* months =
            plansSelect(ci::durationLabel(c.months), QStringLiteral("importPlanMonths"), {}, plansFieldName("Durata", g.name));
        months->setFixedWidth(int(px(160)));
        QPointer<AppActionButton> monthsAnchor(months);
        months->setOnPressed([self, monthsAnchor, key] {
            if (!self || !monthsAnchor) return;
            QList<QPair<QVariant, QString>> choices;
            // The menu carries the number of months as its value and the translated text as its
            // label, so the answer can be read back with toInt().
            for (const auto& d : ci::durations()) choices.append({d.first, AppLang::t(d.second)});
            AnchoredMenuOptions o;
            o.selected = self->m_choices.value(key).months;
            auto run = [](QPointer<ImportPlansStep> step, QPointer<AppActionButton> a, QString k, QList<QPair<QVariant, QString>> items,
                          AnchoredMenuOptions options) -> QCoro::Task<void> {
                const std::optional<QVariant> chosen = co_await showAnchoredMenu(a, items, options);
                if (step && chosen) step->setMonths(k, chosen->toInt());
            };
            platform::runDetached(run(self, monthsAnchor, key, choices, o));
        });
        auto* priceBox = new QHBoxLayout();
        priceBox->setSpacing(int(px(4)));
        priceBox->addWidget(price);
        priceBox->addWidget(euro);
        // On a wide step name, price and duration share one row; on a narrow one the name gets a
        // row of its own.
        if (m_wide) {
            auto* row = new QHBoxLayout();
            ui::spacing(row, 8);
            row->addWidget(name, 1);
            row->addLayout(priceBox);
            row->addWidget(months);
            v->addLayout(row);
        } else {
            v->addWidget(name);
            auto* row = new QHBoxLayout();
            ui::spacing(row, 8);
            row->addLayout(priceBox);
            row->addWidget(months);
            row->addStretch(1);
            v->addLayout(row);
        }
    } else if (c.mode == QLatin1String("existing")) {
        QString label = plansT("Scegli il piano");
        // Ids are compared as text, so a numeric 12 in the JSON equals a stored "12". If no plan
        // has the chosen id, the placeholder stays.
        for (const QJsonObject& p : m_existing)
            if (c.existingId && p.value("id").toVariant().toString() == *c.existingId) label = ci::planLabel(p);
        AppActionButton* pick =
            plansSelect(label, QStringLiteral("importPlanExisting"), {}, plansFieldName("Piano esistente", g.name));
        QPointer<AppActionButton> pickAnchor(pick);
        const QList<QJsonObject> plans = m_existing;
        pick->setOnPressed([self, pickAnchor, key, plans] {
            if (!self || !pickAnchor) return;
            QList<QPair<QVariant, QString>> choices;
            for (const QJsonObject& p : plans) choices.append({p.value("id").toVariant().toString(), ci::planLabel(p)});
            AnchoredMenuOptions o;
            // Without an id nothing is preselected in the menu.
            if (const auto id = self->m_choices.value(key).existingId) o.selected = *id;
            auto run = [](QPointer<ImportPlansStep> step, QPointer<AppActionButton> a, QString k, QList<QPair<QVariant, QString>> items,
                          AnchoredMenuOptions options) -> QCoro::Task<void> {
                const std::optional<QVariant> chosen = co_await showAnchoredMenu(a, items, options);
                if (step && chosen) step->setExistingId(k, chosen->toString());
            };
            platform::runDetached(run(self, pickAnchor, key, choices, o));
        });
        v->addWidget(pick, 0, Qt::AlignLeft);
    } else {
        // Reached for "none" and for any unknown mode.
        QLabel* note = ui::text(plansT("I clienti vengono importati con questo nome sull'abbonamento, senza un piano dell'app."),
                                ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    return card;
}

// Opens the step in a bottom sheet and completes with the plan map, or with no value if the user
// backs out. The arguments are taken by value because a coroutine can outlive the caller's
// variables.
QCoro::Task<std::optional<QJsonObject>> showImportPlansStep(QWidget* context, QList<QJsonObject> existingPlans,
                                                            QList<ci::ImportPlanGroup> groups, int importCount) {
    const QWidget* window = context ? context->window() : nullptr;
    // The height is a share of the window: 82 % when it is at least 720 scaled pixels wide, 90 %
    // when narrower, so a wide window 1000 high gives 820. It is measured once on opening; without
    // a window it is 700.
    const int height = window ? int(window->height() * (window->width() >= px(720) ? 0.82 : 0.9)) : 700;
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [existingPlans, groups, importCount,
                                                                      height](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* step = new ImportPlansStep(existingPlans, groups, importCount, [route](std::optional<QJsonObject> map) {
            // The test is on the optional, not on its content: an empty map is still a confirmed
            // answer and is popped, while nullopt dismisses.
            if (map) route.pop(*map);
            else route.dismiss();
        });
        step->setFixedHeight(height);
        return step;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = kPlansSheetWidth;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    co_return co_await showAppBottomSheet<QJsonObject>(context, build, ClientColors::surface(), options);
}
