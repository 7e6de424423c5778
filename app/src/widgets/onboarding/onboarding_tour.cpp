/*
 * Runs the setup tour of the gym dashboard: a fixed list of steps, a controller that keeps the
 * tour's place, a welcome sheet, and an overlay that dims the page around the current step's
 * target. The caller reports the steps and the done ones through syncSteps; each change of
 * TourState reaches the spotlight, which finds the target view and builds a bubble for the step.
 * The bubble's buttons call the controller or the caller's callbacks, and the resulting state
 * change comes back the same way. Two stored flags, welcomed and dismissed, decide whether a step
 * may show, and they are read one turn after the provider is built. Rectangles are kept in widget
 * pixels and divided by the window scale before any placement arithmetic.
 */
#include "widgets/onboarding/onboarding_tour.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/layout.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/onboarding/spotlight_focus.h"
#include "widgets/view_keys.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// --- steps ----------------------------------------------------------------------------

const QList<TourStep>& onboardingTourSteps() {
    // Built on the first call and constant afterwards, so the pointers that onboardingTourStep
    // hands out stay valid until the program ends. The number in each entry picks a case in
    // paintTourStepIcon, and the last field is an optional label for a button that skips just that
    // step.
    static const QList<TourStep> steps{
        {QStringLiteral("gym_identity"), QStringLiteral("Nome e logo della palestra"),
         QStringLiteral("Il nome che i soci vedono in app e sulle ricevute, e il logo che compare in alto, nelle ricevute "
                        "fiscali e nelle notifiche. Bastano un nome e un'icona semplice."),
         0, QStringLiteral("Vai"), std::nullopt},
        {QStringLiteral("plans"), QStringLiteral("Abbonamenti"),
         QStringLiteral("Almeno un piano (mensile, trimestrale…). I soci scelgono questi al momento dell'iscrizione."), 1,
         QStringLiteral("Vai"), std::nullopt},
        {QStringLiteral("fiscal"), QStringLiteral("Anagrafica fiscale"),
         QStringLiteral("Scegli il regime fiscale (SRL, ASD, forfettario…) e i dati che vanno stampati sulle ricevute "
                        "(ragione sociale, P.IVA, sede). Senza non possiamo emettere documenti validi. Stripe è "
                        "opzionale: si configura dopo dalle Impostazioni."),
         2, QStringLiteral("Configura"), std::nullopt},
        {QStringLiteral("payment_mode"), QStringLiteral("Modalità di pagamento"),
         QStringLiteral("Decidi come la palestra incassa: Stripe (online, automatico, Quorin) oppure manuale (POS "
                        "bancario, contanti, bonifico — l'app traccia, tu gestisci la cassa). Puoi cambiare in qualsiasi "
                        "momento."),
         3, QStringLiteral("Scegli"), std::nullopt},
        {QStringLiteral("staff"), QStringLiteral("Staff o trainer"),
         QStringLiteral("Invita chi lavora con te: gestiranno iscrizioni, prenotazioni e check-in. Possono anche essere "
                        "aggiunti più tardi."),
         4, QStringLiteral("Vai"), std::nullopt},
        {QStringLiteral("strutture"), QStringLiteral("Strutture e Sala Pesi"),
         QStringLiteral("Crea gli spazi della palestra — Sala Pesi, piscina, campi — con capienza, foto e prenotazione "
                        "all'ingresso. I clienti prenotano dall'app e tu vedi l'occupazione ora per ora."),
         5, QStringLiteral("Vai"), std::nullopt},
        {QStringLiteral("crm_tour"), QStringLiteral("Tour del CRM"),
         QStringLiteral("Ti mostro le 4 sezioni che userai ogni giorno: pipeline clienti, registrazione, rinnovi e "
                        "tabelle dettaglio. Bastano 30 secondi."),
         6, QStringLiteral("Vai"), std::nullopt},
        {QStringLiteral("import_clients"), QStringLiteral("Importa clienti"),
         QStringLiteral("Se vieni da un altro gestionale, importa i clienti da CSV (Golee, BookyWay, Gymdesk e altri). "
                        "Salta se hai già registrato tutto manualmente."),
         7, QStringLiteral("Vai"), QStringLiteral("Salta")},
        {QStringLiteral("welcome_msg"), QStringLiteral("Messaggio di benvenuto"),
         QStringLiteral("Personalizza il primo messaggio che i nuovi soci leggono in app. Fa una grande differenza "
                        "sull'esperienza."),
         8, QStringLiteral("Vai"), std::nullopt},
        {QStringLiteral("community_banner"), QStringLiteral("Banner community"),
         QStringLiteral("Pubblica un banner sulla community della palestra: copertina, headline, sottotesto, bottone "
                        "CTA. È il modo migliore per annunciare promozioni, eventi e nuovi corsi a tutti i soci."),
         9, QStringLiteral("Crea"), std::nullopt},
        {QStringLiteral("automations"), QStringLiteral("Automazioni"),
         QStringLiteral("Crea il primo modello di messaggio automatico (rinnovo in scadenza, cliente inattivo, niente "
                        "check-in…). I soci ricevono il promemoria giusto senza che tu debba ricordartelo."),
         10, QStringLiteral("Configura"), std::nullopt},
    };
    return steps;
}

// Gives null for an id that is not in the list. rebuildBubble then shows no bubble, so an id
// passed to syncSteps needs an entry above to be seen.
const TourStep* onboardingTourStep(const QString& id) {
    for (const TourStep& s : onboardingTourSteps())
        if (s.id == id) return &s;
    return nullptr;
}

// --- state -----------------------------------------------------------------------------

TourState TourState::copyWith(const Changes& c) const {
    // An empty optional in Changes means "leave this field alone", so emptying stepId or
    // justCompletedId takes a flag of its own.
    TourState n = *this;
    if (c.allIds) n.allIds = *c.allIds;
    if (c.doneIds) n.doneIds = *c.doneIds;
    if (c.tourIds) n.tourIds = *c.tourIds;
    if (c.dismissed) n.dismissed = *c.dismissed;
    if (c.welcomed) n.welcomed = *c.welcomed;
    // The clear flag wins over a value given with it: stepId "plans" together with clearStep
    // leaves no step.
    if (c.clearStep) n.stepId.reset();
    else if (c.stepId) n.stepId = c.stepId;
    if (c.clearJustCompleted) n.justCompletedId.reset();
    else if (c.justCompletedId) n.justCompletedId = c.justCompletedId;
    return n;
}

std::optional<QString> TourState::firstIncompleteId() const {
    return OnboardingTourController::_firstIncompleteIn(allIds, doneIds);
}

// False until syncSteps has delivered the ids, because an empty list has no incomplete step.
bool TourState::shouldAutoStart() const { return !dismissed && !welcomed && firstIncompleteId().has_value(); }

// The 1-based place within the walk, or within all the steps while no walk is held. With steps a,
// b, c, d and the walk c, d, the step d is number 2, not 4. No step, or one that is not in the
// list, gives 0.
int TourState::currentNumber() const {
    if (!stepId) return 0;
    const qsizetype i = tourIds.isEmpty() ? allIds.indexOf(*stepId) : tourIds.indexOf(*stepId);
    return i < 0 ? 0 : int(i) + 1;
}

// --- controller --------------------------------------------------------------------------

const core::NotifierProvider<OnboardingTourController> onboardingTourProvider(core::ProviderOptions{.name = "onboardingTourProvider"});

// The order of allIds decides; that of doneIds does not matter. An empty list, or one wholly done,
// gives nothing.
std::optional<QString> OnboardingTourController::_firstIncompleteIn(const QStringList& allIds, const QStringList& doneIds) {
    for (const QString& id : allIds)
        if (!doneIds.contains(id)) return id;
    return std::nullopt;
}

// Lists the steps the tour counts: the open ones plus those already walked, in the order of
// allIds. With a, b, c all present, a and b done and b walked, the result is b, c. A step finished
// during the tour thus stays in the count and the total does not shrink under the user. A walked
// id that has left allIds is dropped.
QStringList OnboardingTourController::_walkIn(const QStringList& allIds, const QStringList& doneIds, const QStringList& walked) {
    QStringList out;
    for (const QString& id : allIds)
        if (!doneIds.contains(id) || walked.contains(id)) out << id;
    return out;
}

TourState OnboardingTourController::build(core::Ref& ref) {
    try {
        // A failure here is logged and the tour goes on without a store: _loadPrefs then takes
        // both flags as false, and _persist throws.
        m_prefs = ref.read(prefsProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[OnboardingTour] no preferences: ") + QString::fromUtf8(e.what()));
    }
    // Cleared before the read is queued, so hydration() waits for this build's flags. The timer
    // has the controller as its context and does not fire once that is gone.
    m_hydrated = false;
    // The flags are read on the next turn; syncSteps may come before or after.
    QTimer::singleShot(0, this, [this] { _loadPrefs(); });
    return TourState();
}

void OnboardingTourController::_loadPrefs() {
    bool dismissed = false, welcomed = false;
    if (m_prefs) {
        // A flag that was never stored counts as false, which is the state of a first run.
        dismissed = m_prefs->getBool(kDismissedKey).value_or(false);
        welcomed = m_prefs->getBool(kWelcomedKey).value_or(false);
    }
    const TourState& s = state();
    std::optional<QString> step = s.stepId;
    // Resumes a tour that was begun and not closed. If syncSteps has already run, its lists give
    // the step here; if not, the lists are empty, no step is found, and the later syncSteps picks
    // it once these flags are in the state.
    if (welcomed && !dismissed && !step) step = _firstIncompleteIn(s.allIds, s.doneIds);
    TourState::Changes c;
    c.dismissed = dismissed;
    c.welcomed = welcomed;
    c.stepId = step;
    c.clearStep = !step;
    c.tourIds = step ? _walkIn(s.allIds, s.doneIds, s.tourIds) : QStringList();
    setState(s.copyWith(c));
    // Set before the waiters are completed, so code that resumes there and calls hydration() again
    // returns at once. The exchange empties the member first, so a waiter added meanwhile does not
    // disturb the loop.
    m_hydrated = true;
    for (const auto& w : std::exchange(m_waiters, {})) w->complete(std::nullopt);
}

// Returns at once when the flags are loaded; otherwise it parks a slot that _loadPrefs completes.
// Wait for it before trusting welcomed or dismissed, which are false by default until then.
QCoro::Task<void> OnboardingTourController::hydration() {
    if (m_hydrated) co_return;
    core::ResultSlot slot;
    m_waiters.push_back(slot.state());
    co_await slot.wait();
}

void OnboardingTourController::_persist(const QString& key, bool value) {
    if (!m_prefs) throw std::runtime_error("preferences store unavailable");
    m_prefs->setBool(key, value);
    // The value is read back, so a store that silently drops the write counts as a failure too.
    // The callers persist before they call setState, so a throw leaves the state in memory as it
    // was.
    if (m_prefs->getBool(key) != value) throw std::runtime_error("preference not stored");
}

// Nothing in the body suspends, and a QCoro task begins running at the call, so the new state is
// set by the time the call returns. The same holds for skipWelcome, dismiss and back, which is why
// the bubble's buttons can drop the task.
QCoro::Task<void> OnboardingTourController::start() {
    _persist(kWelcomedKey, true);
    _persist(kDismissedKey, false);
    const TourState& s = state();
    // Resumed where it was: the step shown (while running) or the one shown
    // when it was closed, while still open, on the same walk, so the counter
    // goes on ("Passo 2 di 3") instead of starting again from 1. Else the
    // first open step.
    const std::optional<QString> left = s.stepId ? s.stepId : m_closedAt;
    const QStringList walked = s.stepId ? s.tourIds : m_closedWalk;
    std::optional<QString> step;
    // The remembered step counts only while it is still listed and open. Closed on "plans" with
    // the walk "plans", "fiscal", the tour reopens on "plans" as 1 of 2; had "plans" been done
    // meanwhile, it would open on the first open step and "plans" would still count as walked.
    if (left && s.allIds.contains(*left) && !s.doneIds.contains(*left)) step = left;
    else step = _firstIncompleteIn(s.allIds, s.doneIds);
    TourState::Changes c;
    c.welcomed = true;
    c.dismissed = false;
    c.stepId = step;
    c.clearStep = !step;
    c.tourIds = step ? _walkIn(s.allIds, s.doneIds, walked) : QStringList();
    setState(s.copyWith(c));
    // The remembered place is used once: from here on the state itself holds the step and the
    // walk.
    m_closedAt.reset();
    m_closedWalk.clear();
    co_return;
}

// Stores both flags: welcomed keeps the sheet from opening by itself again, and dismissed keeps
// syncSteps from choosing a step. A later start() clears dismissed again.
QCoro::Task<void> OnboardingTourController::skipWelcome() {
    _persist(kWelcomedKey, true);
    _persist(kDismissedKey, true);
    TourState::Changes c;
    c.welcomed = true;
    c.dismissed = true;
    c.clearStep = true;
    c.tourIds = QStringList();
    setState(state().copyWith(c));
    co_return;
}

QCoro::Task<void> OnboardingTourController::dismiss() {
    _persist(kDismissedKey, true);
    // Where it was, for "Continua tour" in this run.
    if (state().stepId) {
        // Saved only while a step shows, so a second dismiss does not overwrite the place with
        // nothing. It has to come before the setState below, which clears both values.
        m_closedAt = state().stepId;
        m_closedWalk = state().tourIds;
    }
    TourState::Changes c;
    c.dismissed = true;
    c.clearStep = true;
    c.tourIds = QStringList();
    setState(state().copyWith(c));
    co_return;
}

QCoro::Task<void> OnboardingTourController::back() {
    const TourState& s = state();
    if (!s.stepId) co_return;
    // The previous step is taken from all the steps, not from the walk, so it may be one that was
    // already done.
    const qsizetype i = s.allIds.indexOf(*s.stepId);
    // Covers both the first step (0) and a step no longer in the list (-1).
    if (i < 1) co_return;
    TourState::Changes c;
    c.stepId = s.allIds.at(i - 1);
    c.clearJustCompleted = true;
    // The step gone back to is added to the walk, otherwise a done one would be filtered out and
    // have no number. With a, b, c, a done and the walk b, c, going back from b gives the walk a,
    // b, c and the number 1.
    c.tourIds = _walkIn(s.allIds, s.doneIds, s.tourIds + QStringList{*c.stepId});
    setState(s.copyWith(c));
}

// Takes the caller's current lists and moves the tour on. It may run before or after _loadPrefs:
// without the welcomed flag it just stores the lists and leaves the step to _loadPrefs or start().
void OnboardingTourController::syncSteps(const QStringList& allIds, const QStringList& doneIds) {
    const TourState& s = state();
    std::optional<QString> step = s.stepId;
    std::optional<QString> just = s.justCompletedId;
    if (s.welcomed && !s.dismissed) {
        // The step on show has been done: it becomes the one the next bubble marks as finished,
        // and the first open step takes its place. With "plans" showing and now in doneIds, just
        // is "plans" and the step may become "fiscal". When none is open the step is empty and the
        // spotlight goes.
        if (step && doneIds.contains(*step)) {
            just = step;
            step = _firstIncompleteIn(allIds, doneIds);
        } else if (!step) {
            step = _firstIncompleteIn(allIds, doneIds);
        }
    } else if (!s.welcomed) {
        step.reset();
    }
    TourState::Changes c;
    c.allIds = allIds;
    c.doneIds = doneIds;
    c.stepId = step;
    c.clearStep = !step;
    // The old walk goes in, so a step finished a moment ago keeps its number and the next one
    // counts up: 1 of 3 becomes 2 of 3.
    c.tourIds = step ? _walkIn(allIds, doneIds, s.tourIds) : QStringList();
    c.justCompletedId = just;
    // A finished step stays marked over later syncs until another one replaces it or back() clears
    // it.
    c.clearJustCompleted = !just;
    setState(s.copyWith(c));
}

// --- icons --------------------------------------------------------------------------------

void paintTourStepIcon(QPainter& p, const QRectF& box, int icon, const QColor& color) {
    // Paired with the restore at the end, so the caller's pen, brush and render hints survive.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is a fraction of half the shorter side, so a box that is not square gets a
    // centred, undistorted icon.
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const double r = s / 2;
    // The stroke is a tenth of the side but at least 1.2: a box of 18 gives 1.8, and one of 10
    // gives 1.2 instead of 1, so small icons stay readable.
    QPen pen(color, std::max(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The drawing area leaves a tenth of the side free all round for the stroke: a box of 20 gives
    // an inner square of 16.
    const QRectF inner(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6);
    switch (icon) {
    case 0:  // identity: a storefront
        p.drawRect(QRectF(inner.left(), c.y() - r * 0.1, inner.width(), r * 0.9));
        p.drawLine(QPointF(inner.left() - r * 0.1, c.y() - r * 0.1), QPointF(c.x(), inner.top()));
        p.drawLine(QPointF(c.x(), inner.top()), QPointF(inner.right() + r * 0.1, c.y() - r * 0.1));
        break;
    case 1:  // plans: a card
    case 3:  // payments
        p.drawRoundedRect(QRectF(inner.left(), c.y() - r * 0.55, inner.width(), r * 1.1), r * 0.2, r * 0.2);
        p.drawLine(QPointF(inner.left(), c.y() - r * 0.15), QPointF(inner.right(), c.y() - r * 0.15));
        if (icon == 3) p.drawEllipse(QPointF(inner.right() - r * 0.4, c.y() + r * 0.25), r * 0.12, r * 0.12);
        break;
    case 2:  // fiscal: a document
    case 7:  // import
        p.drawRoundedRect(QRectF(c.x() - r * 0.6, inner.top(), r * 1.2, inner.height()), r * 0.15, r * 0.15);
        p.drawLine(QPointF(c.x() - r * 0.3, c.y() - r * 0.3), QPointF(c.x() + r * 0.3, c.y() - r * 0.3));
        p.drawLine(QPointF(c.x() - r * 0.3, c.y() + r * 0.05), QPointF(c.x() + r * 0.3, c.y() + r * 0.05));
        if (icon == 7) p.drawLine(QPointF(c.x(), c.y() + r * 0.15), QPointF(c.x(), c.y() + r * 0.55));
        break;
    case 4:  // staff: two people
        p.drawEllipse(QPointF(c.x() - r * 0.3, c.y() - r * 0.35), r * 0.25, r * 0.25);
        p.drawEllipse(QPointF(c.x() + r * 0.35, c.y() - r * 0.3), r * 0.22, r * 0.22);
        // Qt measures arcs in sixteenths of a degree, so 180 * 16 is a half turn. Starting at 0 it
        // runs over the top, which draws the shoulders.
        p.drawArc(QRectF(c.x() - r * 0.8, c.y() + r * 0.05, r, r * 0.9), 0, 180 * 16);
        p.drawArc(QRectF(c.x() - r * 0.05, c.y() + r * 0.1, r * 0.85, r * 0.8), 0, 180 * 16);
        break;
    case 5:  // facilities: a building
        p.drawRect(QRectF(c.x() - r * 0.55, inner.top(), r * 1.1, inner.height()));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(c.x() - r * 0.25, inner.top() + r * (0.35 + i * 0.4)),
                       QPointF(c.x() + r * 0.25, inner.top() + r * (0.35 + i * 0.4)));
        break;
    case 6:  // CRM: a chart
        p.drawLine(QPointF(inner.left(), inner.bottom()), QPointF(inner.right(), inner.bottom()));
        p.drawLine(QPointF(c.x() - r * 0.5, inner.bottom()), QPointF(c.x() - r * 0.5, c.y()));
        p.drawLine(QPointF(c.x(), inner.bottom()), QPointF(c.x(), inner.top() + r * 0.2));
        p.drawLine(QPointF(c.x() + r * 0.5, inner.bottom()), QPointF(c.x() + r * 0.5, c.y() - r * 0.3));
        break;
    case 8:  // welcome message: a bubble
        p.drawRoundedRect(QRectF(inner.left(), inner.top(), inner.width(), r * 1.1), r * 0.3, r * 0.3);
        p.drawLine(QPointF(c.x() - r * 0.3, inner.top() + r * 1.1), QPointF(c.x() - r * 0.5, inner.bottom()));
        break;
    case 9:  // community banner: a flag
        p.drawLine(QPointF(inner.left() + r * 0.2, inner.top()), QPointF(inner.left() + r * 0.2, inner.bottom()));
        p.drawRect(QRectF(inner.left() + r * 0.2, inner.top(), r * 1.2, r * 0.8));
        break;
    case 10:  // automations: a lightning bolt
        p.drawPolyline(QPolygonF{QPointF(c.x() + r * 0.2, inner.top()), QPointF(c.x() - r * 0.4, c.y() + r * 0.1),
                                 QPointF(c.x() + r * 0.1, c.y() + r * 0.1), QPointF(c.x() - r * 0.2, inner.bottom())});
        break;
    // Reached by any number without a case above; the welcome sheet passes -1 for it.
    default:  // the welcome sheet: a flag on a pole
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{QPointF(c.x() - r * 0.4, inner.top()), QPointF(c.x() + r * 0.7, c.y() - r * 0.35),
                                QPointF(c.x() - r * 0.4, c.y() + r * 0.2)});
        // The flag was filled without an outline; the pole is a line and needs the pen back.
        p.setPen(pen);
        p.drawLine(QPointF(c.x() - r * 0.4, inner.top()), QPointF(c.x() - r * 0.4, inner.bottom()));
        break;
    }
    p.restore();
}

namespace onboarding_view {

class StepIcon : public QWidget {
public:
    StepIcon(int icon, double size) : m_icon(icon) { setFixedSize(px(size), px(size)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The accent colour is asked for at each paint, not stored, so a repaint follows a change
        // of it.
        paintTourStepIcon(p, rect(), m_icon, AppColors::primary());
    }

private:
    int m_icon;
};

QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

QLabel* chip(const QString& text, const QColor& fg, const QColor& bg, const char* name) {
    QLabel* l = ui::text(text, ui::TextStyle::of(11, 700, fg));
    l->setObjectName(QString::fromLatin1(name));
    // The background goes into the style sheet as #AARRGGBB. The default form of name() leaves the
    // alpha out, and the pale tints passed here would come out solid.
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px %4px; }")
                         .arg(bg.name(QColor::HexArgb))
                         .arg(px(8))
                         .arg(px(3))
                         .arg(px(8)));
    return l;
}

// The bubble: its card and, above or below it, the arrow pointing at the target.
class Bubble : public QWidget {
public:
    // Logical sizes. rebuildBubble adds kArrowH to the layout's padding on the arrow's side, and
    // cardRect cuts the same strip off; the two must agree or the text runs into the arrow.
    static constexpr double kArrowW = 18, kArrowH = 10, kArrowInset = 24;

    // An arrow that points up means the bubble lies below its target. The side is fixed for the
    // life of the widget, so changing it takes a new Bubble.
    explicit Bubble(bool pointsUp) : m_up(pointsUp) {
        setObjectName(QStringLiteral("onboardingBubble"));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(pxF(22));
        shadow->setOffset(0, pxF(4));
        shadow->setColor(QColor(0, 0, 0, 70));
        // The widget takes ownership of the effect.
        setGraphicsEffect(shadow);
    }
    bool pointsUp() const { return m_up; }
    // The widget's box without the arrow's strip. With a height of 120 and an arrow of 10 pixels
    // pointing up, the card starts at 10 and is 110 tall.
    QRect cardRect() const { return rect().adjusted(0, m_up ? px(kArrowH) : 0, 0, m_up ? 0 : -px(kArrowH)); }
    QRect arrowRect() const {
        const QRect card = cardRect();
        const int x = px(kArrowInset);
        // QRect::bottom() is the last row inside the card, so the arrow starts one row further
        // down.
        return m_up ? QRect(x, 0, px(kArrowW), px(kArrowH)) : QRect(x, card.bottom() + 1, px(kArrowW), px(kArrowH));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::width());
        const QColor border = alpha(AppColors::primary(), 0.4);
        // Inset by half the pen's width, because Qt centres a stroke on its path and the outer
        // half would be cut off at the widget's edge.
        const QRectF card = QRectF(cardRect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(border, bw));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(card, pxF(14), pxF(14));
        // The arrow: an open two-sided triangle filled like the card, its two sides stroked.
        const QRectF a = arrowRect();
        QPolygonF tri;
        // The base reaches one border width into the card, so the fill covers the card's outline
        // there and the arrow looks open towards it. The middle point is the tip.
        if (m_up) tri << QPointF(a.left(), a.bottom() + bw) << QPointF(a.center().x(), a.top()) << QPointF(a.right(), a.bottom() + bw);
        else tri << QPointF(a.left(), a.top() - bw) << QPointF(a.center().x(), a.bottom()) << QPointF(a.right(), a.top() - bw);
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri);
        p.setPen(QPen(border, pxF(1)));
        // Three points make two strokes, which leaves the base without a line.
        p.drawPolyline(tri);
    }

protected:
    // Tab and Backtab stay among the bubble's buttons while it shows (the
    // page lies under the tour's veil); hidden, the focus goes on as usual.
    bool focusNextPrevChild(bool next) override {
        if (!isVisible()) return QWidget::focusNextPrevChild(next);
        return spotlight_focus::moveWithin(this, next);
    }

private:
    bool m_up;
};

}  // namespace onboarding_view

// --- welcome sheet ----------------------------------------------------------------------------

QString onboardingWelcomeText(const TourState& state) {
    int left = 0;
    for (const QString& id : state.allIds)
        if (!state.doneIds.contains(id)) ++left;
    // Also the case before the steps are known, when a count of 0 would read wrongly. With 11
    // steps and 3 done, the text below says 8.
    if (left < 1)
        return QStringLiteral("Ti guido attraverso le sezioni della palestra. Ogni passo si apre direttamente dove serve.");
    return QStringLiteral("Ti guido in ") + QString::number(left) +
           QStringLiteral(" passi per attivare la palestra. Ogni passo si apre direttamente dove serve — niente cose da "
                          "imparare a memoria.");
}

QCoro::Task<void> showOnboardingWelcomeSheet(QWidget* context, core::ProviderContainer& container) {
    // A copy taken at opening: the number in the sheet's text does not follow later changes. The
    // container, by contrast, is held by pointer and must outlive the sheet.
    const TourState state = container.read(onboardingTourProvider);
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [state, c](const DialogRoute<bool>& route) {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("onboardingWelcomeSheet"));
        auto* col = new QVBoxLayout(sheet);
        ui::padding(col, 24, 12, 24, 24);
        col->setSpacing(0);
        auto* handle = new QWidget();
        handle->setFixedSize(px(40), px(4));
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                  .arg(ClientColors::fg(0.2).name(QColor::HexArgb))
                                  .arg(px(2)));
        col->addWidget(handle, 0, Qt::AlignHCenter);
        col->addSpacing(px(18));
        QLabel* title = ui::text(QStringLiteral("Benvenuto in Movara Fit"), ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("onboardingWelcomeTitle"));
        col->addLayout(ui::hbox({new onboarding_view::StepIcon(-1, 22), ui::gap(10), title, ui::stretch()}));
        col->addSpacing(px(10));
        QLabel* text = ui::text(onboardingWelcomeText(state), ui::TextStyle::of(14, 400, ClientColors::textSecondary()));
        text->setObjectName(QStringLiteral("onboardingWelcomeText"));
        text->setWordWrap(true);
        col->addWidget(text);
        col->addSpacing(px(20));
        auto* skip = new AppActionButton(QStringLiteral("Salta per ora"), {}, AppActionVariant::neutral);
        skip->setObjectName(QStringLiteral("onboardingWelcomeSkip"));
        auto* go = new AppActionButton(QStringLiteral("Inizia tour"), {}, AppActionVariant::primary);
        go->setObjectName(QStringLiteral("onboardingWelcomeStart"));
        // start and skipWelcome do not suspend, so the whole answer runs within the button press.
        // The sheet is popped after the flags are stored; a throw from the notifier or from the
        // store ends in the log line and no pop.
        auto answer = [c, route](bool accept) -> QCoro::Task<void> {
            try {
                OnboardingTourController& tour = c->notifier(onboardingTourProvider);
                if (accept) co_await tour.start();
                else co_await tour.skipWelcome();
            } catch (const std::exception& e) {
                // The sheet stays open: nothing was changed.
                core::logLine(QStringLiteral("[OnboardingTour] answer not stored: ") + QString::fromUtf8(e.what()));
                co_return;
            }
            route.pop(accept);
        };
        skip->setOnPressed([answer] { answer(false); });
        go->setOnPressed([answer] { answer(true); });
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(px(12));
        buttons->addWidget(skip, 1);
        buttons->addWidget(go, 1);
        col->addLayout(buttons);
        return sheet;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    // It opens by itself over the dashboard just built: the dashboard is not
    // painted again under the veil, nor told in the opening turn that it is
    // covered (its widgets are disabled in the turn after the sheet's first paint).
    options.stillBackdrop = true;
    const QColor background = ClientColors::surface();
    // The result is dropped, since the answer has already reached the controller from within the
    // sheet.
    co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
}

// --- spotlight --------------------------------------------------------------------------------

OnboardingSpotlight::OnboardingSpotlight(core::ProviderContainer& container, OnboardingSpotlightOptions options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)) {
    setObjectName(QStringLiteral("onboardingSpotlight"));
    // Clicks pass through to the page. Qt applies this attribute to a widget's children as well,
    // so the bubble is made a child of the parent widget, beside this one, and its buttons keep
    // working.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The bubble is looked up through a function because rebuildBubble replaces it. The name is
    // the one given there to the step's main button.
    m_focus = new SpotlightFocus(this, [this] { return m_bubble.data(); }, QStringLiteral("onboardingPrimary"));
    m_ticker = core::Clock::instance().createTimer(this);
    connect(m_ticker, &core::ClockTimer::timeout, this, [this] { track(); });
    container.watch(onboardingTourProvider, this, [this](const TourState&) {
        QPointer<OnboardingSpotlight> self(this);
        // Put off to the next turn because the change often comes from a button of the bubble that
        // is about to be replaced; its handler returns first.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            // track goes first, since rebuildBubble works from m_rect. The rebuild follows even if
            // the target is the same, because the text, counter or finished chip may have changed.
            self->track();
            self->rebuildBubble();
        });
    });
}

OnboardingSpotlight::~OnboardingSpotlight() {
    // The bubble belongs to the parent widget, so it would outlive this one. If the parent has
    // already deleted it, the QPointer is null and nothing is deleted twice.
    if (m_bubble) delete m_bubble.data();
}

QWidget* OnboardingSpotlight::bubble() const { return m_bubble.data(); }

// Insets are logical pixels: placeBubble uses them unscaled beside the rectangle it has divided by
// the scale.
void OnboardingSpotlight::setInsets(double top, double bottom) {
    m_topInset = top;
    m_bottomInset = bottom;
    placeBubble();
}

// At most 380 wide less 16 on either side: an area of 1000 gives 348, one of 300 gives 268. An
// area of 0 gives -32, which placeBubble raises to 0.
double OnboardingSpotlight::bubbleWidth(double w) { return std::min(std::max(w, 0.0), 380.0) - 32; }

// Asks for more than 260 free under the target. In a height of 800 with a bottom inset of 80, a
// target ending at 400 leaves 320 and the bubble goes below; one ending at 460 leaves exactly 260
// and it does not.
bool OnboardingSpotlight::placesBelow(const QRectF& r, double h, double bottomInset) {
    return h - (r.y() + r.height()) - bottomInset > 260;
}

double OnboardingSpotlight::bubbleTop(const QRectF& r, double h, double topInset, double bottomInset) {
    if (placesBelow(r, h, bottomInset)) return r.y() + r.height() + 16;
    // Starts 240 above the target, but at least 12 under the top inset: a target at 600 gives 360,
    // and one at 200 with an inset of 50 gives 62. The upper bound is raised to the lower one for
    // a tiny area, because std::clamp requires them in order.
    return std::clamp(r.y() - 240, topInset + 12, std::max(topInset + 12, h));
}

// Centres the bubble: an area of 1000 with a width of 348 gives 326.
double OnboardingSpotlight::bubbleLeft(double w, double bw) { return std::clamp((w - bw) / 2, 12.0, std::max(12.0, w)); }

std::optional<QRectF> OnboardingSpotlight::insideArea(const QRectF& r, double w, double h) {
    // A rectangle that just touches an edge counts as outside. One that is partly inside is
    // returned whole, not cut to the area.
    if (r.y() + r.height() <= 0 || r.y() >= h || r.x() + r.width() <= 0 || r.x() >= w) return std::nullopt;
    return r;
}

QString OnboardingSpotlight::keyFor(const TourState& s) const {
    if (!s.stepId) return {};
    // When a map is given it alone decides; targetKey is not tried for a step that the map lacks.
    if (m_options.targets) return m_options.targets->value(*s.stepId);
    return m_options.targetKey;
}

// Runs on every tick while the spotlight is visible, as well as on a resize, on a show and after a
// state change. It brings m_rect and m_key up to date and does further work just when one of them
// differs.
void OnboardingSpotlight::track() {
    if (!isVisible()) return;
    const TourState& s = m_container.read(onboardingTourProvider);
    if (!s.welcomed || s.dismissed || !s.stepId) {
        // Once both are empty the ticks do nothing, so a finished tour is not rebuilt and
        // repainted on each frame.
        if (m_rect || !m_key.isEmpty()) {
            m_rect.reset();
            m_key.clear();
            rebuildBubble();
            update();
        }
        return;
    }
    const QString key = keyFor(s);
    std::optional<QRectF> rect;
    QWidget* view = key.isEmpty() ? nullptr : ViewKeys::find(key);
    if (view && ViewKeys::isMountedView(view) && view->width() > 0 && view->height() > 0) {
        // Goes through global coordinates because the target need not be a descendant of this
        // widget, which mapTo would require.
        const QPoint offset = view->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0));
        rect = insideArea(QRectF(offset, QSizeF(view->size())), width(), height());
    }
    // The usual end of a tick: the target has not moved, so nothing is laid out or painted.
    if (rect == m_rect && key == m_key) return;
    const bool hadBubble = m_rect.has_value();
    m_rect = rect;
    m_key = key;
    // A target that appears or vanishes makes or removes the bubble; one that just moves takes the
    // existing bubble along, which keeps its buttons and the focus.
    if (hadBubble != m_rect.has_value() || !m_bubble) rebuildBubble();
    else placeBubble();
    update();
}

bool OnboardingSpotlight::bubbleHasFocus() const { return m_focus->cardHasFocus(); }

void OnboardingSpotlight::rebuildBubble() {
    // Read before the old bubble is hidden, because hiding makes it let go of the focus.
    const bool hadFocus = bubbleHasFocus();
    if (m_bubble) {
        hideBubble();
        // Deleted later rather than now, since one of its own events may still be running. The
        // pointer is cleared at once so that the rest of the method sees no bubble.
        m_bubble->deleteLater();
        m_bubble = nullptr;
    }
    const TourState& s = m_container.read(onboardingTourProvider);
    const TourStep* step = s.welcomed && !s.dismissed && s.stepId && m_rect && parentWidget() ? onboardingTourStep(*s.stepId) : nullptr;
    if (!step) {
        // Forgotten so that the same step takes the focus again when its target comes back.
        m_focusStep.clear();
        if (hadFocus) giveFocusBack();
        return;
    }
    // A step that shows has the keyboard on its bubble; the same step built
    // again (a resize) keeps it there only if it had it.
    if (hadFocus || step->id != m_focusStep) wantFocus(hadFocus);
    m_focusStep = step->id;
    const double scale = WindowMetrics::scale();
    const QRectF logical(m_rect->x() / scale, m_rect->y() / scale, m_rect->width() / scale, m_rect->height() / scale);
    // The side is settled before the bubble is built, because the arrow and the padding depend on
    // it.
    m_below = placesBelow(logical, height() / scale, m_bottomInset);
    auto* bubble = new onboarding_view::Bubble(m_below);
    bubble->setProperty("stepId", step->id);
    auto* col = new QVBoxLayout(bubble);
    // For a bubble below its target the top padding is 10 + 14 = 24 and the bottom one 14; above
    // the target it is the reverse.
    ui::padding(col, 16, (m_below ? onboarding_view::Bubble::kArrowH : 0) + 14, 16,
                (m_below ? 0 : onboarding_view::Bubble::kArrowH) + 14);
    col->setSpacing(0);
    const TourStep* done = s.justCompletedId ? onboardingTourStep(*s.justCompletedId) : nullptr;
    if (done) {
        col->addLayout(ui::hbox({onboarding_view::chip(QStringLiteral("✓ Fatto · ") + done->title, ClientColors::success(),
                                                       onboarding_view::alpha(ClientColors::success(), 0.14), "onboardingDoneChip"),
                                 ui::stretch()}));
        col->addSpacing(px(10));
    }
    QLabel* title = ui::text(step->title, ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("onboardingStepTitle"));
    title->setWordWrap(true);
    QLabel* counter = onboarding_view::chip(QStringLiteral("Passo ") + QString::number(s.currentNumber()) + QStringLiteral(" di ") +
                                                QString::number(s.totalNumber()),
                                            AppColors::primary(), onboarding_view::alpha(AppColors::primary(), 0.14),
                                            "onboardingStepCounter");
    auto* icon = new onboarding_view::StepIcon(step->icon, 18);
    QHBoxLayout* head = ui::hbox({icon, ui::gap(8), title, ui::gap(8), counter});
    // The title takes the width that the icon and the counter leave and wraps inside it; those two
    // stay at its first line.
    head->setStretchFactor(title, 1);
    head->setAlignment(icon, Qt::AlignTop);
    head->setAlignment(counter, Qt::AlignTop);
    col->addLayout(head);
    col->addSpacing(px(8));
    QLabel* text = ui::text(step->text, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("onboardingStepText"));
    text->setWordWrap(true);
    col->addWidget(text);
    col->addSpacing(px(14));
    QPointer<OnboardingSpotlight> self(this);
    core::ProviderContainer* c = &m_container;
    // The handlers carry the id of the step they were built for, so a late press reports that step
    // and not whichever one is current by then.
    const QString id = step->id;
    auto* dismiss = new AppActionButton(QStringLiteral("Salta tour"), [c] { c->notifier(onboardingTourProvider).dismiss(); });
    dismiss->setObjectName(QStringLiteral("onboardingDismiss"));
    QList<QWidget*> actions;
    AppActionButton* back = nullptr;
    // "Indietro" from the tour's second step on: its first step (also one
    // that follows steps done before the tour began) has nothing to go back to.
    const int position = int(s.allIds.indexOf(id));
    // Both tests are needed: back() does nothing at index 0 of all the steps, and the counter
    // tells whether the walk has anything before this step.
    if (position >= 1 && s.currentNumber() > 1) {
        back = new AppActionButton(QStringLiteral("Indietro"), [c] { c->notifier(onboardingTourProvider).back(); });
        back->setObjectName(QStringLiteral("onboardingBack"));
    }
    const std::optional<QString> skipLabel = m_options.acknowledgeOnly ? std::nullopt : step->skipLabel;
    if (skipLabel) {
        std::function<void()> onSkip;
        if (m_options.onSkipStep) onSkip = [self, id] {
            if (self && self->m_options.onSkipStep) self->m_options.onSkipStep(id);
        };
        auto* skip = new AppActionButton(*skipLabel, onSkip);
        skip->setObjectName(QStringLiteral("onboardingSkipStep"));
        // Without a callback the button still shows but is disabled.
        skip->setEnabledOverride(bool(onSkip));
        actions.append(skip);
    }
    auto* primary = new AppActionButton(m_options.acknowledgeOnly ? QStringLiteral("Capito") : step->actionLabel, [self, id] {
        if (self && self->m_options.onGo) self->m_options.onGo(id);
    }, AppActionVariant::primary);
    primary->setObjectName(QStringLiteral("onboardingPrimary"));
    actions.append(primary);
    // One row when every button fits the card, else the tour's own buttons
    // ("Salta tour", "Indietro") above the step's.
    QList<QWidget*> all{dismiss};
    if (back) all.append(back);
    all.append(actions);
    // The width of one row: the buttons' own widths plus a gap of 8 between neighbours. At scale
    // 1, widths of 90, 80 and 60 need 230 + 16 = 246; an area of 1000 has room for 348 - 32 = 316,
    // so they share a row.
    int natural = px(8) * int(all.size() - 1);
    for (QWidget* w : all) natural += w->sizeHint().width();
    // Before its first layout this widget may have no width; the parent's is used then, or the
    // room would come out negative and force two rows.
    const QWidget* area = width() > 0 ? static_cast<const QWidget*>(this) : parentWidget();
    // The 16 + 16 is the left and right padding given to the column above and has to change with
    // it.
    const int room = px(bubbleWidth(area->width() / scale)) - px(16 + 16);
    auto* buttons = ui::hbox({dismiss, ui::stretch()});
    buttons->setSpacing(px(8));
    if (natural <= room) {
        if (back) buttons->addWidget(back);
        for (QWidget* w : actions) buttons->addWidget(w);
        col->addLayout(buttons);
    } else {
        if (back) buttons->addWidget(back);
        col->addLayout(buttons);
        col->addSpacing(px(8));
        auto* second = ui::hbox({ui::stretch()});
        second->setSpacing(px(8));
        for (QWidget* w : actions) second->addWidget(w);
        col->addLayout(second);
    }
    bubble->setParent(parentWidget());
    // Set before placeBubble, which returns at once without a bubble. The new widget stays hidden
    // until that call has sized and moved it.
    m_bubble = bubble;
    placeBubble();
}

void OnboardingSpotlight::placeBubble() {
    if (!m_bubble || !m_rect) return;
    const double scale = WindowMetrics::scale();
    const double w = width() / scale, h = height() / scale;
    const QRectF r(m_rect->x() / scale, m_rect->y() / scale, m_rect->width() / scale, m_rect->height() / scale);
    const double bw = bubbleWidth(w);
    const double top = bubbleTop(r, h, m_topInset, m_bottomInset);
    const double left = bubbleLeft(w, bw);
    m_bubble->setFixedWidth(std::max(0, px(bw)));
    // After the width is fixed, so that the wrapped labels give their height for that width.
    m_bubble->adjustSize();
    // The card's top is `top`; the arrow sits above it when the bubble is below the target.
    const double y = m_below ? top - onboarding_view::Bubble::kArrowH : top;
    // The bubble is placed in the parent's coordinates, so the point is converted from this
    // widget's.
    m_bubble->move(mapToParent(QPoint(px(left), px(y))));
    // While the spotlight is hidden the bubble is moved but not shown; showEvent places it again.
    if (isVisible()) {
        m_bubble->show();
        liftBubble();
    }
}

void OnboardingSpotlight::wantFocus(bool keep) { m_focus->want(keep); }

void OnboardingSpotlight::giveFocusBack() {
    // Only once the tour is over: a step held or hidden under a page comes back.
    const TourState& s = m_container.read(onboardingTourProvider);
    if (s.welcomed && !s.dismissed && s.stepId) return;
    m_focus->giveBack();
}

void OnboardingSpotlight::keepUnder(QWidget* ceiling) {
    m_ceiling = ceiling;
    // The order gives the stack from bottom to top: veil, bubble, ceiling. The veil goes to the
    // front and then back under the ceiling, and liftBubble slips the bubble in between.
    raise();
    // stackUnder works between siblings, so a ceiling with another parent is left out and the veil
    // stays in front.
    if (m_ceiling && m_ceiling->parentWidget() == parentWidget()) stackUnder(m_ceiling);
    liftBubble();
}

void OnboardingSpotlight::liftBubble() {
    if (!m_bubble) return;
    m_bubble->raise();
    if (m_ceiling && m_ceiling->parentWidget() == m_bubble->parentWidget()) m_bubble->stackUnder(m_ceiling);
}

QRect OnboardingSpotlight::cardBox() const {
    // The cast holds because rebuildBubble, the one place that fills m_bubble, puts a Bubble
    // there.
    auto* b = static_cast<onboarding_view::Bubble*>(m_bubble.data());
    if (!b) return {};
    // From the bubble's own coordinates to the overlay's. With the overlay at y 50 in the parent,
    // a bubble at 240 and an arrow of 10 on top, the card's top is 240 - 50 + 10 = 200.
    return b->cardRect().translated(mapFromParent(b->pos()));
}

QRect OnboardingSpotlight::arrowBox() const {
    auto* b = static_cast<onboarding_view::Bubble*>(m_bubble.data());
    if (!b) return {};
    return b->arrowRect().translated(mapFromParent(b->pos()));
}

bool OnboardingSpotlight::event(QEvent* e) {
    // The bubble is a child of the former parent, so it is built anew under the present one.
    // Without a parent, rebuildBubble just removes it.
    if (e->type() == QEvent::ParentChange) rebuildBubble();
    // The bubble stays just above the dimmed layer when that is raised.
    if (e->type() == QEvent::ZOrderChange && m_bubble) liftBubble();
    return QWidget::event(e);
}

void OnboardingSpotlight::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    track();
    // Built again rather than moved, because the side of the target and the split of the buttons
    // into one or two rows depend on the size.
    if (m_bubble) rebuildBubble();
}

void OnboardingSpotlight::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // The bubble is a sibling and does not move along by itself.
    placeBubble();
}

void OnboardingSpotlight::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_ticker->start(kFrameMs);
    QPointer<OnboardingSpotlight> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->track();
        // Shown again over the same target (back from a page opened over
        // it): the bubble the hide took away comes back with it, and has
        // the keyboard again.
        self->placeBubble();
        self->update();
        if (self->m_bubble && self->m_bubble->isVisible() && !self->bubbleHasFocus()) self->wantFocus(false);
    });
}

void OnboardingSpotlight::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    m_ticker->stop();
    // Asked before the bubble is hidden, for the same reason as in rebuildBubble. The bubble
    // itself is kept for the next show.
    const bool hadFocus = bubbleHasFocus();
    if (m_bubble) hideBubble();
    if (hadFocus) giveFocusBack();
}

// A bubble that goes away with the focus on it lets go of the focus first
// (a zone further down the page would get it, the page would scroll there,
// and the step's target would be out of view). Who had the focus before the
// tour keeps it in mind; the next bubble takes the focus, or the tour's end
// gives it back.
void OnboardingSpotlight::hideBubble() {
    if (m_bubble) spotlight_focus::hideCard(m_bubble);
}

void OnboardingSpotlight::paintEvent(QPaintEvent*) {
    // No veil without the step to read (a dimmed page nobody can leave).
    if (!m_rect || !m_bubble || m_bubble->isHidden()) return;
    QPainter p(this);
    // m_rect is already in widget pixels and goes in as it is; just the margin, radius and outline
    // width are scaled.
    paintSpotlightScrim(p, rect(), {*m_rect}, pxF(6), pxF(14), onboarding_view::alpha(AppColors::primary(), 0.6), pxF(1.5));
}
