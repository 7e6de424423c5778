/*
 * Turns a gym challenge record into an editable form, shows it in a bottom sheet and sends the
 * changed values through the owner service. The free functions hold the rules on plain data:
 * record to form, checks, cost text and request body. The sheet keeps one EditorForm as its state:
 * inputs write into it, refresh() and refreshTrainers() draw from it, and doSave() checks it and
 * builds the body from it. showEditGymChallengeSheet() reads the balance and the trainers first,
 * then opens the sheet and shares one flag with it, which tells the caller whether a save went
 * through.
 */
#include "screens/owner/challenges/gym_challenge_editor.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_svg_icon.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/products/owner_products_kit.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace gym_challenge_editor {

namespace {

// A missing, non-numeric or non-finite count reads as 0, which also hides the sheet's warning and
// leaves validationError() without a lower bound from earlier winners.
int winnersSoFarOf(const QJsonObject& challenge) {
    const QJsonValue v = challenge.value(QLatin1String("winners_count"));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(v.toDouble());
}

// A key that is missing (undefined) and one that is null count alike as "no value".
bool present(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }

}  // namespace

// Accepts incomplete records: each key that is missing or of another type falls back to a default,
// so the sheet can open on any object. Numbers become field text here and go back to numbers
// through fieldInt() when the form is checked or saved.
EditorForm formFromChallenge(const QJsonObject& challenge) {
    EditorForm f;
    // Compared as JSON values, so a missing key or a non-string is simply not manual.
    f.manual = challenge.value(QLatin1String("verification")) == QJsonValue(QStringLiteral("manual"));
    f.winnersSoFar = winnersSoFarOf(challenge);
    f.title = challenge.value(QLatin1String("title")).toString();
    f.description = challenge.value(QLatin1String("description")).toString();
    const QJsonValue reward = challenge.value(QLatin1String("reward"));
    f.reward = present(reward) ? json::textOf(reward) : QStringLiteral("0");
    const QJsonValue max = challenge.value(QLatin1String("max_winners"));
    // No "max_winners" means unlimited. The "10" below is then only the text waiting in the hidden
    // winners field, ready for when the owner turns unlimited off.
    f.unlimited = !present(max);
    f.maxWinners = present(max) ? json::textOf(max) : QStringLiteral("10");
    const QJsonValue ends = challenge.value(QLatin1String("ends_at"));
    // Only the calendar day counts: "2025-03-07T22:00:00Z" gives 7 March 2025, with no time zone
    // conversion. A text that is too short or not a date leaves the form without an end.
    if (ends.isString() && ends.toString().size() >= 10) {
        const QDate d = QDate::fromString(ends.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) f.end = d;
    }
    // Ids become text through json::textOf, as the trainers' ids do in allTrainerIds() and
    // refreshTrainers(). The two sides must be converted alike, or a chosen trainer would show as
    // not selected. Empty ids and repeats are dropped, so the selected count stays right.
    for (const QJsonValue& id : challenge.value(QLatin1String("confirmers")).toArray()) {
        const QString text = json::textOf(id);
        if (!text.isEmpty() && !f.confirmers.contains(text)) f.confirmers << text;
    }
    return f;
}

// Spaces around the number are allowed: " 12 " gives 12. An empty text, "12a" and a number too
// large for an int all give 0, which validationError() refuses for the winners but saveBody()
// sends as it is for the reward.
int fieldInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The winners rules apply only to a limited challenge, so a leftover "0" in the hidden field does
// not block an unlimited one. With 3 winners so far, "0" gives the first message, "2" the second,
// and "3" passes.
std::optional<QString> validationError(const EditorForm& form) {
    const int winners = fieldInt(form.maxWinners);
    if (!form.unlimited && winners <= 0) return QStringLiteral("Inserisci il numero di vincitori");
    if (!form.unlimited && winners < form.winnersSoFar)
        return QStringLiteral("Ci sono già ") + QString::number(form.winnersSoFar) + QStringLiteral(" vincitori: non puoi scendere sotto.");
    if (form.title.trimmed().isEmpty()) return QStringLiteral("Inserisci un titolo");
    return std::nullopt;
}

// Expects a form that validationError() let through, since nothing is checked again here. The
// texts are trimmed only in the body, so the fields keep what was typed.
QJsonObject saveBody(const EditorForm& form) {
    QJsonObject body;
    body.insert(QStringLiteral("title"), form.title.trimmed());
    body.insert(QStringLiteral("description"), form.description.trimmed());
    body.insert(QStringLiteral("reward"), fieldInt(form.reward));
    body.insert(QStringLiteral("ends_at"), form.end ? dateText(*form.end) : QString());
    // An explicit null stands for "no limit", the same value that formFromChallenge() reads back
    // as unlimited.
    body.insert(QStringLiteral("max_winners"), form.unlimited ? QJsonValue(QJsonValue::Null) : QJsonValue(fieldInt(form.maxWinners)));
    // For a manual challenge the list is sent even when empty, which is how deselecting all
    // trainers reaches the backend.
    if (form.manual) body.insert(QStringLiteral("confirmers"), QJsonArray::fromStringList(form.confirmers));
    return body;
}

// Text for the line under the winners field, built again at each edit of the reward or the
// winners. A reward of "50" with "10" winners needs 500; an empty field counts as 0.
QString costLine(const EditorForm& form, qint64 balance) {
    if (form.unlimited) return QStringLiteral("La sfida si chiude da sola quando i punti finiscono.");
    // Both factors are widened before the multiplication, because the product of two ints can pass
    // the int range: 100000 by 100000 is already 10000000000.
    const qint64 needed = qint64(fieldInt(form.reward)) * qint64(fieldInt(form.maxWinners));
    return QStringLiteral("Servono ") + QString::number(needed) + QStringLiteral(" punti in totale (hai ") + QString::number(balance) +
           QStringLiteral(" punti). Il saldo si riadatta al salvataggio.");
}

// Both sides are lowered, so "MAR" finds "marco". A trainer without a "username" is listed only
// while the search is empty.
QList<QJsonObject> filteredTrainers(const QList<QJsonObject>& trainers, const QString& search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) return trainers;
    QList<QJsonObject> out;
    for (const QJsonObject& t : trainers)
        if (t.value(QLatin1String("username")).toString().toLower().contains(needle)) out << t;
    return out;
}

bool allSelected(const QList<QJsonObject>& trainers, const QStringList& confirmers) {
    return !trainers.isEmpty() && confirmers.size() == trainers.size();
}

// Repeated ids are taken once, because the result becomes the form's confirmers, where one id must
// stand once for the count to be right.
QStringList allTrainerIds(const QList<QJsonObject>& trainers) {
    QStringList ids;
    for (const QJsonObject& t : trainers) {
        const QString id = json::textOf(t.value(QLatin1String("id")));
        if (!ids.contains(id)) ids << id;
    }
    return ids;
}

// The picker's first and last day are set in pickDate() with the same 365 days; change both
// together, or the initial day can fall outside the range. With today 2025-03-07, no end opens on
// 2025-03-14, an end of 2025-03-01 on 2025-03-07, and one of 2027-01-01 on 2026-03-07.
QDate pickerInitial(const std::optional<QDate>& end, const QDate& today) {
    const QDate last = today.addDays(365);
    if (!end) return today.addDays(7);
    if (*end < today) return today;
    if (*end > last) return last;
    return *end;
}

// One format for both the sheet's date row and the "ends_at" of the request, so changing it for
// display also changes what is sent.
QString dateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace gym_challenge_editor

namespace {

using namespace gym_challenge_editor;

// The default colour is evaluated at each call, so it follows the primary colour of that moment.
// The colour comes by value, which leaves the caller's own untouched.
QColor editorTint(double alpha, QColor c = AppColors::primary()) {
    c.setAlphaF(float(alpha));
    return c;
}

// A 20 px check box: ticked in the accent colour with a white tick.
class ChallengeCheck : public QWidget {
public:
    // The state is fixed at construction: to change a tick, the sheet replaces the whole widget.
    explicit ChallengeCheck(bool checked, QWidget* parent = nullptr) : QWidget(parent), m_checked(checked) {
        setFixedSize(px(20), px(20));
        // Clicks pass through to the row behind, whose tap handler does the toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("checked", checked);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the outer half of the 1.5 wide outline, which the
        // widget's edge would otherwise cut.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
        } else {
            p.setPen(QPen(ClientColors::fg(0.35), 1.5));
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(box, pxF(5), pxF(5));
        if (m_checked) AppSvgIcon::paintAsset(p, box.adjusted(pxF(2), pxF(2), -pxF(2), -pxF(2)), QStringLiteral("check-lg"), Qt::white);
    }

private:
    bool m_checked;
};

QLabel* challengeEditorLabel(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
    l->setContentsMargins(0, px(6), 0, 0);
    return l;
}

// The sheet's content. The constructor builds all the widgets and ends with refresh(); after that
// a callback first changes m_form and then redraws what depends on it. The two coroutines,
// pickDate() and doSave(), can outlast the widget, so they hold a QPointer to it and test that
// after waiting.
class ChallengeEditorSheet : public QWidget {
public:
    ChallengeEditorSheet(core::ProviderContainer& container, QWidget* host, QJsonObject challenge, qint64 balance,
                         QList<QJsonObject> trainers, bool* saved, const DialogRoute<bool>& route)
        : m_container(container), m_challenge(std::move(challenge)), m_form(formFromChallenge(m_challenge)), m_balance(balance),
          m_trainers(std::move(trainers)), m_saved(saved), m_route(route) {
        setObjectName(QStringLiteral("gymChallengeEditor"));
        // The sheet asks for at most 680 by 520 and for less when the window is smaller. Without a
        // host no minimum is set.
        if (host && host->window()) {
            setMinimumHeight(std::min(centredSheetMaxHeight(centredSheetAreaHeight(host)), px(680)));
            setMinimumWidth(std::min(host->window()->width() - px(32), px(520)));
        }
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        QWidget* surface = products::productSheetSurface(host);
        outer->addWidget(surface);
        auto* v = new QVBoxLayout(surface);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* handle = new TintedBox({ClientColors::fg(0.25), QColor(), 0, 999});
        handle->setFixedSize(px(40), px(4));
        v->addSpacing(px(8));
        v->addWidget(handle, 0, Qt::AlignHCenter);
        auto* header = new QHBoxLayout();
        header->setContentsMargins(px(20), px(10), px(14), px(6));
        QLabel* title = ui::text(QStringLiteral("Modifica sfida"), ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("gymChallengeEditorTitle"));
        header->addWidget(title, 1);
        // Leaves m_saved as it is, so closing here counts as nothing saved.
        auto* close = new AppCloseButton([this] { m_route.dismiss(); });
        close->setObjectName(QStringLiteral("gymChallengeEditorClose"));
        header->addWidget(close);
        v->addLayout(header);

        QWidget* form = nullptr;
        QVBoxLayout* f = nullptr;
        QScrollArea* scroll = products::productSheetForm(form, f);
        if (m_form.winnersSoFar > 0) {
            auto* warn = new TintedBox({editorTint(0.12, ClientColors::danger()), editorTint(0.35, ClientColors::danger()), 1, 12});
            warn->setObjectName(QStringLiteral("gymChallengeEditorWarning"));
            auto* w = new QHBoxLayout(warn);
            ui::padding(w, 12, 10);
            ui::spacing(w, 10);
            w->addWidget(new AppSvgIcon(QStringLiteral("exclamation-triangle"), px(18), ClientColors::danger()), 0, Qt::AlignTop);
            QLabel* text = ui::text(QString::number(m_form.winnersSoFar) +
                                        QStringLiteral(" persone hanno già completato questa sfida. Le modifiche valgono da ora in poi."),
                                    ui::TextStyle::of(12, 600, ClientColors::textPrimary()));
            text->setWordWrap(true);
            w->addWidget(text, 1);
            f->addWidget(warn);
        }
        m_title = field(f, QStringLiteral("Titolo"), QStringLiteral("gymChallengeTitle"), m_form.title, 1, 60);
        m_description = field(f, QStringLiteral("Descrizione"), QStringLiteral("gymChallengeDescription"), m_form.description, 3, 240);
        m_reward = field(f, QStringLiteral("Gemme in premio"), QStringLiteral("gymChallengeReward"), m_form.reward, 1, 4, true);
        // refresh() uses m_dateText, m_cost and other widgets created further down without testing
        // them, so this callback must not run before the constructor has finished. The initial
        // text is given to field() before the callback is set for that reason.
        m_reward->setOnChanged([this](const QString& t) {
            m_form.reward = t;
            refresh();
        });
        m_title->setOnChanged([this](const QString& t) { m_form.title = t; });
        m_description->setOnChanged([this](const QString& t) {
            // field() can limit the length of a single-line input only, so the 240 characters are
            // enforced here. A pasted text of 250 is cut to its first 240, and the overlong
            // version is not stored in the form.
            if (t.size() > 240 && m_description->area()) {
                m_description->setText(t.left(240));
                return;
            }
            m_form.description = t;
        });

        f->addWidget(challengeEditorLabel(QStringLiteral("Scadenza")));
        m_dateRow = new TintedBox({ClientColors::fg(0.05), AppBorder::color(), 1, 10});
        m_dateRow->setObjectName(QStringLiteral("gymChallengeEndRow"));
        m_dateRow->setCursor(Qt::PointingHandCursor);
        m_dateRow->setFixedHeight(px(44));
        // A tap handler is an ordinary callback and cannot wait, so the coroutine is started on
        // its own.
        m_dateRow->setOnTap([this] { platform::runDetached(pickDate()); });
        auto* d = new QHBoxLayout(m_dateRow);
        ui::padding(d, 12, 0);
        ui::spacing(d, 10);
        d->addWidget(new AppSvgIcon(QStringLiteral("calendar3"), px(16), ClientColors::textSecondary()));
        m_dateText = ui::text(QString(), ui::TextStyle::of(14, 500, ClientColors::textPrimary()));
        m_dateText->setObjectName(QStringLiteral("gymChallengeEndText"));
        d->addWidget(m_dateText, 1);
        // An empty end makes saveBody() send "" for "ends_at".
        m_clearDate = new AppActionIconButton(AppIcons::close, [this] {
            m_form.end.reset();
            refresh();
        });
        m_clearDate->setObjectName(QStringLiteral("gymChallengeEndClear"));
        m_clearDate->setButtonSize(26);
        m_clearDate->setIconSize(13);
        m_clearDate->setTip(QStringLiteral("Nessuna scadenza"));
        d->addWidget(m_clearDate);
        f->addWidget(m_dateRow);

        f->addWidget(challengeEditorLabel(QStringLiteral("Quante persone possono vincere?")));
        m_unlimitedRow = new TintedBox({QColor(Qt::transparent), QColor(), 0, 10});
        m_unlimitedRow->setObjectName(QStringLiteral("gymChallengeUnlimited"));
        m_unlimitedRow->setCursor(Qt::PointingHandCursor);
        m_unlimitedRow->setOnTap([this] {
            m_form.unlimited = !m_form.unlimited;
            refresh();
        });
        auto* u = new QHBoxLayout(m_unlimitedRow);
        ui::padding(u, 2, 6);
        ui::spacing(u, 10);
        // An empty place that refresh() fills with a new ChallengeCheck each time.
        m_unlimitedCheckSlot = new QHBoxLayout();
        m_unlimitedCheckSlot->setContentsMargins(0, 0, 0, 0);
        u->addLayout(m_unlimitedCheckSlot);
        u->addWidget(ui::text(QStringLiteral("Fino ad esaurimento punti"), ui::TextStyle::of(14, 600, ClientColors::textPrimary())), 1);
        f->addWidget(m_unlimitedRow);
        // Label and input share one box, so that refresh() can hide both at once while the
        // challenge is unlimited. The typed number stays in m_form and is back when the box is
        // shown again.
        m_winnersBox = new QWidget();
        auto* wb = new QVBoxLayout(m_winnersBox);
        wb->setContentsMargins(0, 0, 0, 0);
        wb->setSpacing(px(6));
        m_winners = field(wb, QStringLiteral("Numero di vincitori"), QStringLiteral("gymChallengeWinners"), m_form.maxWinners, 1, 4, true);
        m_winners->setOnChanged([this](const QString& t) {
            m_form.maxWinners = t;
            refresh();
        });
        f->addWidget(m_winnersBox);
        m_cost = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        m_cost->setObjectName(QStringLiteral("gymChallengeCost"));
        m_cost->setWordWrap(true);
        f->addWidget(m_cost);

        // For other challenges the trainer widgets stay null.
        if (m_form.manual) buildConfirmers(f);
        f->addStretch(1);
        scroll->setWidget(form);
        v->addWidget(scroll, 1);
        auto* footer = new QHBoxLayout();
        footer->setContentsMargins(px(20), px(8), px(20), px(18));
        m_save = new AppActionButton(QStringLiteral("Salva modifiche"), [this] { platform::runDetached(doSave()); }, AppActionVariant::primary);
        m_save->setObjectName(QStringLiteral("gymChallengeSave"));
        footer->addWidget(m_save, 1);
        v->addLayout(footer);
        // Must come last: it fills the date, the check box and the cost, and needs all of them to
        // exist.
        refresh();
    }

    const EditorForm& form() const { return m_form; }

private:
    // Adds a label and an input to the layout and returns the input. Which of line() and area()
    // exists depends on the input, so each is tested before use; maxLen has no effect on an area.
    products::ModalInput* field(QVBoxLayout* into, const QString& label, const QString& name, const QString& text, int maxLines,
                                int maxLen, bool digits = false) {
        into->addWidget(challengeEditorLabel(label));
        products::ModalInput* input = products::_modalInput(QString(), text, maxLines);
        input->setObjectName(name);
        if (digits) input->setDigitsOnly();
        if (input->line()) input->line()->setMaxLength(maxLen);
        // A screen reader (and the walks) reads the field by the label above it.
        if (input->line()) input->line()->setAccessibleName(label);
        if (input->area()) input->area()->setAccessibleName(label);
        into->addWidget(input);
        return input;
    }

    void buildConfirmers(QVBoxLayout* f) {
        f->addSpacing(px(6));
        QLabel* head = ui::text(QStringLiteral("Chi può confermare?"), ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
        f->addWidget(head);
        QLabel* note = ui::text(QStringLiteral("Tu e lo staff potete sempre confermare. Scegli anche i trainer."),
                                ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        note->setWordWrap(true);
        f->addWidget(note);
        // Also the case when the trainers could not be read. m_form.confirmers keeps the ids from
        // the record, so a save then sends them back unchanged.
        if (m_trainers.isEmpty()) {
            QLabel* none = ui::text(QStringLiteral("Nessun trainer nella tua palestra."), ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
            none->setObjectName(QStringLiteral("gymChallengeNoTrainers"));
            f->addWidget(none);
            return;
        }
        auto* search = new AppSearchField(QStringLiteral("Cerca trainer…"), [this](const QString& text) {
            m_search = text;
            refreshTrainers();
        });
        search->setObjectName(QStringLiteral("gymChallengeTrainerSearch"));
        f->addWidget(search);
        auto* countRow = new QHBoxLayout();
        m_count = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
        m_count->setObjectName(QStringLiteral("gymChallengeSelectedCount"));
        countRow->addWidget(m_count, 1);
        m_selectAll = new TintedBox({editorTint(0.14), QColor(), 0, 8});
        m_selectAll->setObjectName(QStringLiteral("gymChallengeSelectAll"));
        m_selectAll->setCursor(Qt::PointingHandCursor);
        // Works on m_trainers and not on the filtered rows, so with a search typed the hidden
        // trainers are selected or cleared as well.
        m_selectAll->setOnTap([this] {
            if (allSelected(m_trainers, m_form.confirmers)) m_form.confirmers.clear();
            else m_form.confirmers = allTrainerIds(m_trainers);
            refreshTrainers();
        });
        auto* sa = new QHBoxLayout(m_selectAll);
        ui::padding(sa, 10, 5);
        m_selectAllText = ui::text(QString(), ui::TextStyle::of(11, 700, AppColors::primary()));
        sa->addWidget(m_selectAllText);
        countRow->addWidget(m_selectAll);
        f->addLayout(countRow);
        m_trainerScroll = new QScrollArea();
        m_trainerScroll->setObjectName(QStringLiteral("gymChallengeTrainers"));
        m_trainerScroll->setFrameShape(QFrame::NoFrame);
        m_trainerScroll->setWidgetResizable(true);
        m_trainerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list scrolls within its own 220 px, so a gym with many trainers does not push the
        // rest of the form far down.
        m_trainerScroll->setMaximumHeight(px(220));
        ui::clearScrollBackground(m_trainerScroll);
        products::styleThinScrollBars(m_trainerScroll);
        m_trainerList = new QWidget();
        auto* tl = new QVBoxLayout(m_trainerList);
        tl->setContentsMargins(0, 0, 0, 0);
        ui::spacing(tl, 6);
        m_trainerScroll->setWidget(m_trainerList);
        f->addWidget(m_trainerScroll);
        refreshTrainers();
    }

    // Rebuilds the rows from the search and m_form.confirmers, then the count and the button text.
    // Called for each typed search, each tapped row and "select all". The guard covers a sheet
    // without a trainer list.
    void refreshTrainers() {
        if (!m_trainerList) return;
        // The cast relies on buildConfirmers() having given this widget a QVBoxLayout.
        auto* tl = static_cast<QVBoxLayout*>(m_trainerList->layout());
        ui::clear(tl);
        const QList<QJsonObject> shown = filteredTrainers(m_trainers, m_search);
        for (const QJsonObject& t : shown) {
            const QString id = json::textOf(t.value(QLatin1String("id")));
            const bool on = m_form.confirmers.contains(id);
            auto* row = new TintedBox({on ? editorTint(0.12) : ClientColors::fg(0.03), on ? AppColors::primary() : AppBorder::color(), 1, 10});
            row->setObjectName(QStringLiteral("gymChallengeTrainer"));
            row->setProperty("trainerId", id);
            row->setProperty("selected", on);
            row->setCursor(Qt::PointingHandCursor);
            row->setFixedHeight(px(40));
            // The handler captures the id and not a row index, as the index changes with the
            // search. A newly chosen trainer goes to the end of the list. The rebuild comes last
            // because it clears away the very row that was tapped.
            row->setOnTap([this, id] {
                if (m_form.confirmers.contains(id)) m_form.confirmers.removeAll(id);
                else m_form.confirmers << id;
                refreshTrainers();
            });
            auto* h = new QHBoxLayout(row);
            ui::padding(h, 10, 0);
            ui::spacing(h, 10);
            h->addWidget(new ChallengeCheck(on));
            const QString name = t.value(QLatin1String("username")).toString();
            h->addWidget(ui::text(name.isEmpty() ? QStringLiteral("Trainer") : name, ui::TextStyle::of(13, 600, ClientColors::textPrimary())), 1);
            tl->addWidget(row);
        }
        tl->addStretch(1);
        // Counts the whole selection, the trainers hidden by the search included.
        m_count->setText(QString::number(m_form.confirmers.size()) + QStringLiteral(" selezionati"));
        m_selectAllText->setText(allSelected(m_trainers, m_form.confirmers) ? QStringLiteral("Deseleziona tutti")
                                                                              : QStringLiteral("Seleziona tutti"));
        m_selectAll->setProperty("label", m_selectAllText->text());
    }

    // Brings the date row, the check box, the winners box and the cost in line with m_form. It
    // leaves the text inputs alone, so it can run at each keystroke without disturbing the cursor.
    // The trainers have their own refreshTrainers().
    void refresh() {
        m_dateText->setText(m_form.end ? dateText(*m_form.end) : QStringLiteral("Nessuna scadenza"));
        QPalette pal = m_dateText->palette();
        pal.setColor(QPalette::WindowText, m_form.end ? ClientColors::textPrimary() : ClientColors::textSecondary());
        m_dateText->setPalette(pal);
        m_clearDate->setVisible(m_form.end.has_value());
        // ChallengeCheck cannot change its state, hence a new one in place of the old.
        ui::clear(m_unlimitedCheckSlot);
        m_unlimitedCheckSlot->addWidget(new ChallengeCheck(m_form.unlimited));
        m_unlimitedRow->setProperty("checked", m_form.unlimited);
        m_winnersBox->setVisible(!m_form.unlimited);
        m_cost->setText(costLine(m_form, m_balance));
    }

    // Lets the owner pick the end date. Closing the picker without a choice leaves the present one
    // as it was; removing it is the job of m_clearDate.
    QCoro::Task<void> pickDate() {
        QPointer<ChallengeEditorSheet> self(this);
        // Read once, so that the range and the initial day agree even when midnight passes in
        // between.
        const QDate today = core::currentDate();
        AppDatePickerOptions options;
        options.first = today;
        options.last = today.addDays(365);
        options.initial = pickerInitial(m_form.end, today);
        options.helpText = QStringLiteral("Scadenza");
        QCoro::Task<std::optional<QDate>> picker = showAppDatePicker(this, options);
        const std::optional<QDate> picked = co_await std::move(picker);
        // The sheet may have been destroyed while the picker was open, so members are reached
        // through self from here on.
        if (!self || !picked) co_return;
        self->m_form.end = *picked;
        self->refresh();
    }

    // Checks the form, sends it and closes the sheet on success. On failure the sheet stays open
    // with m_form untouched, so the owner can correct it and try again.
    QCoro::Task<void> doSave() {
        // A second tap during a running request is dropped, which keeps it to one update at a
        // time.
        if (m_saving) co_return;
        // Comes before m_saving is set, so a form that fails the check leaves the button usable.
        if (const std::optional<QString> error = validationError(m_form)) {
            showAppToast(this, *error, ToastOptions::errorIf(true));
            co_return;
        }
        QPointer<ChallengeEditorSheet> self(this);
        m_saving = true;
        m_save->setBusy(true);
        // Body and id are taken before the wait: what is typed while the request runs is not part
        // of it.
        const QJsonObject body = saveBody(m_form);
        const QString id = json::textOf(m_challenge.value(QLatin1String("id")));
        // The shared pointer lives in the coroutine and keeps the service alive until the request
        // has ended, even if the sheet goes first.
        std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        std::exception_ptr failure;
        try {
            // A missing service takes the same way out as a refused request: log, button freed,
            // toast.
            if (!service) throw std::runtime_error("no owner service");
            QCoro::Task<QJsonObject> request = service->updateGymChallenge(id, body);
            co_await std::move(request);
        } catch (...) {
            // Stored rather than handled here, so that success and failure both pass the test of
            // self before touching the sheet.
            failure = std::current_exception();
        }
        if (!self) co_return;
        // The flag is written before the pop, because the caller reads it once the sheet has
        // closed.
        if (!failure) {
            *self->m_saved = true;
            self->m_route.pop(true);
            co_return;
        }
        core::logLine(QStringLiteral("[GymChallenges] update refused: ") + http::errorTextForLog(failure));
        // Both must be undone: m_saving would block the next tap, and the button would stay busy.
        self->m_saving = false;
        self->m_save->setBusy(false);
        // The backend's own explanation when the answer carries one, else the general text.
        showAppToast(self, apiErrorDetail(failure).value_or(QStringLiteral("Errore, riprova")), ToastOptions::errorIf(true));
    }

    // Held by reference, so the container must outlive the sheet.
    core::ProviderContainer& m_container;
    QJsonObject m_challenge;
    EditorForm m_form;
    // Read once before opening; 0 when it could not be read.
    qint64 m_balance;
    QList<QJsonObject> m_trainers;
    // Not owned: it points into the shared flag that showEditGymChallengeSheet() keeps until it
    // returns.
    bool* m_saved;
    DialogRoute<bool> m_route;
    QString m_search;
    bool m_saving = false;
    products::ModalInput* m_title = nullptr;
    products::ModalInput* m_description = nullptr;
    products::ModalInput* m_reward = nullptr;
    products::ModalInput* m_winners = nullptr;
    TintedBox* m_dateRow = nullptr;
    QLabel* m_dateText = nullptr;
    AppActionIconButton* m_clearDate = nullptr;
    TintedBox* m_unlimitedRow = nullptr;
    QHBoxLayout* m_unlimitedCheckSlot = nullptr;
    QWidget* m_winnersBox = nullptr;
    QLabel* m_cost = nullptr;
    // From here to m_trainerList the pointers are set only for a manual challenge with at least
    // one trainer. refreshTrainers() tests m_trainerList on behalf of them all.
    QLabel* m_count = nullptr;
    TintedBox* m_selectAll = nullptr;
    QLabel* m_selectAllText = nullptr;
    QScrollArea* m_trainerScroll = nullptr;
    QWidget* m_trainerList = nullptr;
    AppActionButton* m_save = nullptr;
};

}  // namespace

// The challenge comes by value because the coroutine still needs it after its waits; the container
// comes by reference and must stay alive until the end. A null context, or one destroyed during
// the reads, gives false without a sheet.
QCoro::Task<bool> showEditGymChallengeSheet(QWidget* context, core::ProviderContainer& container, QJsonObject challenge) {
    QPointer<QWidget> guard(context);
    if (!guard) co_return false;
    // The same test as in formFromChallenge(), made early since the trainers are needed before the
    // form exists. If the two differed, the confirmers part would open without its trainers.
    const bool manual = challenge.value(QLatin1String("verification")) == QJsonValue(QStringLiteral("manual"));
    qint64 balance = 0;
    QList<QJsonObject> trainers;
    std::shared_ptr<OwnerService> service = container.read(ownerServiceProvider);
    // One try for both reads, the balance first: when it fails, the trainers are not asked for;
    // when only the trainers fail, the balance is kept. Either way the sheet still opens with what
    // was read.
    try {
        if (service) {
            QCoro::Task<qint64> balanceRequest = service->getGymPointsBalance();
            balance = co_await std::move(balanceRequest);
            if (manual) {
                QCoro::Task<QList<QJsonObject>> trainersRequest = service->getGymChallengeTrainers();
                trainers = co_await std::move(trainersRequest);
            }
        }
    } catch (...) {
        core::logLine(QStringLiteral("[GymChallenges] editor data not read: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!guard) co_return false;
    // Shared between this coroutine and the build function, so the raw pointer given to the sheet
    // stays valid while either of them holds it.
    auto saved = std::make_shared<bool>(false);
    core::ProviderContainer* c = &container;
    // Over the whole window, centred like the product editors (not inside the side panel).
    QPointer<QWidget> host = guard->window() ? guard->window() : guard.data();
    // Captures copies, not references, so the function does not depend on this coroutine's local
    // variables.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, host, challenge, balance, trainers, saved](const DialogRoute<bool>& route) {
        return new ChallengeEditorSheet(*c, host, challenge, balance, trainers, saved.get(), route);
    };
    const AppSheetOptions options = products::productSheetOptions(host, 520);
    co_await showAppBottomSheet<bool>(host, build, QColor(Qt::transparent), options);
    // The flag is the answer, not the route's own result, so every way of closing that did not
    // follow a successful save gives false.
    co_return *saved;
}
