/*
 * Turns the backend's preview counts into Italian text, asks for confirmation in a dialog, and
 * words the toast for the result. The text helpers are pure functions that read their numbers
 * through countOf, so a missing or malformed count reads as zero instead of failing.
 * showDeleteGymDialog builds its body from previewLines and warningLine, then lets needsTyping
 * decide whether the gym's name must be typed, with typedOk switching the "Elimina" button. It
 * deletes nothing itself: the caller gets a bool and acts on it.
 */
#include "widgets/gym/delete_gym_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace delete_gym {

// Converting a double outside the int range is undefined behaviour, so the value is clamped after
// truncation and non-finite values are dropped first. 2.9 gives 2 and 3000000000 gives 2147483647.
// Negative counts pass through, which is why callers compare with > 0 or <= 0.
int countOf(const QJsonObject& object, const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return 0;
    return int(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

// The result has at least two lines: the clients line, which has its own wording for zero, and the
// closing line about the gym code. Subscriptions, staff and trainers appear when their count is
// positive, with separate singular and plural sentences because the Italian verbs change too.
QStringList previewLines(const QJsonObject& preview) {
    QStringList lines;
    const int clients = countOf(preview, "clients");
    if (clients <= 0) lines << QStringLiteral("Nessun cliente da scollegare");
    else if (clients == 1) lines << QStringLiteral("1 cliente viene scollegato dalla palestra e avvisato");
    else lines << QString::number(clients) + QStringLiteral(" clienti vengono scollegati dalla palestra e avvisati");
    const int subs = countOf(preview, "active_subscriptions");
    if (subs > 0) {
        QString line = subs == 1 ? QStringLiteral("1 abbonamento attivo viene chiuso subito")
                                 : QString::number(subs) + QStringLiteral(" abbonamenti attivi vengono chiusi subito");
        // Read inside the subscriptions branch because it extends that sentence and has no line of
        // its own. With active_subscriptions 3 and stripe_subscriptions 1 the line ends ", di cui
        // 1 con addebito automatico che viene fermato"; with 0 nothing is added.
        const int charging = countOf(preview, "stripe_subscriptions");
        if (charging == 1) line += QStringLiteral(", di cui 1 con addebito automatico che viene fermato");
        else if (charging > 1) line += QStringLiteral(", di cui ") + QString::number(charging) + QStringLiteral(" con addebito automatico che viene fermato");
        lines << line;
    }
    const int staff = countOf(preview, "staff");
    if (staff == 1) lines << QStringLiteral("1 account dello staff viene rimosso");
    else if (staff > 1) lines << QString::number(staff) + QStringLiteral(" account dello staff vengono rimossi");
    const int trainers = countOf(preview, "trainers");
    if (trainers == 1) lines << QStringLiteral("1 trainer resta attivo, ma non più in questa palestra");
    else if (trainers > 1) lines << QString::number(trainers) + QStringLiteral(" trainer restano attivi, ma non più in questa palestra");
    lines << QStringLiteral("Il codice palestra smette di funzionare");
    return lines;
}

// Active subscriptions replace the sentence about returning to the main gym with the one about
// refunds; both variants say the step is final.
QString warningLine(const QJsonObject& preview) {
    if (countOf(preview, "active_subscriptions") > 0)
        return QStringLiteral("Gli abbonamenti chiusi non vengono rimborsati in automatico. L'operazione non si può annullare.");
    return QStringLiteral("L'operazione non si può annullare. Tornerai alla palestra principale.");
}

// Staff and trainers do not count here: a gym with 4 trainers but no clients or subscriptions is
// confirmed with one click.
bool needsTyping(const QJsonObject& preview) {
    return countOf(preview, "clients") > 0 || countOf(preview, "active_subscriptions") > 0;
}

// Spaces inside the name still have to match: " movara milano " is accepted for "Movara Milano",
// "movaramilano" is not.
bool typedOk(const QString& typed, const QString& gymName) {
    return typed.trimmed().toLower() == gymName.trimmed().toLower();
}

// The parts follow the order of the table below, and zero counts are left out. When no count is
// positive the brackets go too, leaving "Palestra eliminata."; mainGymName is used when switched
// is true.
QString resultToast(const QJsonObject& result, bool switched, const QString& mainGymName) {
    struct Part {
        const char* key;
        const char* text;
    };
    static const Part parts[] = {{"clients_released", " clienti scollegati"}, {"subscriptions_cancelled", " abbonamenti chiusi"},
                                 {"staff_removed", " staff rimossi"},        {"trainers_detached", " trainer scollegati"},
                                 {"trainers_moved", " trainer spostati"}};
    QStringList summary;
    for (const Part& p : parts)
        if (const int n = countOf(result, p.key); n > 0) summary << QString::number(n) + QLatin1String(p.text);
    QString text = QStringLiteral("Palestra eliminata");
    if (!summary.isEmpty()) text += QStringLiteral(" (") + summary.join(QStringLiteral(", ")) + QStringLiteral(")");
    text += QStringLiteral(".");
    if (switched) text += QStringLiteral(" Sei in ") + mainGymName + QStringLiteral(".");
    return text;
}

}  // namespace delete_gym

namespace {

// One line of the preview with its bullet. The bullet is painted by the widget, not put in the
// text, so wrapped lines stay aligned with the first one.
class DotLine : public QWidget {
public:
    explicit DotLine(const QString& text) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(px(14), 0, 0, 0);
        line->setSpacing(0);
        QLabel* label = ui::text(text, ui::TextStyle::of(13, 400, ClientColors::textPrimary()), this);
        label->setObjectName(QStringLiteral("deleteGymLine"));
        label->setWordWrap(true);
        line->addWidget(label, 1);
    }

protected:
    // The dot is centred 4 units from the left with radius 2.5, so it ends at 6.5, inside the 14
    // unit margin left free by the layout. Its height is fixed near the first text line and does
    // not move when the label wraps.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::textSecondary());
        const double r = px(2.5);
        p.drawEllipse(QPointF(px(4), px(9)), r, r);
    }
};

}  // namespace

// The arguments are taken by value because the coroutine suspends while the dialog is open; a
// reference to a caller's temporary could dangle by then.
QCoro::Task<bool> showDeleteGymDialog(QWidget* context, QString gymName, QJsonObject preview) {
    std::function<QWidget*(const DialogRoute<bool>&)> build = [gymName, preview](const DialogRoute<bool>& route) -> QWidget* {
        auto* body = new QWidget();
        body->setObjectName(QStringLiteral("deleteGymBody"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(8));
        for (const QString& line : delete_gym::previewLines(preview)) column->addWidget(new DotLine(line));
        QLabel* warning = ui::text(delete_gym::warningLine(preview), ui::TextStyle::of(12.5, 600, ClientColors::danger()));
        warning->setObjectName(QStringLiteral("deleteGymWarning"));
        warning->setWordWrap(true);
        column->addSpacing(px(4));
        column->addWidget(warning);
        auto* remove = new AppActionButton(QStringLiteral("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
        remove->setObjectName(QStringLiteral("deleteGymConfirm"));
        if (delete_gym::needsTyping(preview)) {
            QLabel* ask = ui::text(QStringLiteral("Per confermare scrivi il nome della palestra: ") + gymName,
                                   ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
            ask->setWordWrap(true);
            column->addSpacing(px(4));
            column->addWidget(ask);
            QLineEdit* typed = formField(gymName);
            typed->setObjectName(QStringLiteral("deleteGymTyped"));
            column->addWidget(typed);
            // The button starts off because textChanged fires on a change and not for the initial
            // empty field. From then on each edit decides again, so spoiling a correct name turns
            // the button off once more.
            remove->setEnabledOverride(false);
            QPointer<AppActionButton> held(remove);
            QObject::connect(typed, &QLineEdit::textChanged, remove, [held, gymName](const QString& text) {
                if (held) held->setEnabledOverride(delete_gym::typedOk(text, gymName));
            });
            QPointer<QLineEdit> field(typed);
            // Focus is requested on the next pass of the event loop, since at this point the field
            // is not yet part of a shown dialog. The timer has the field as its context, so it
            // does not fire once the field is destroyed.
            QTimer::singleShot(0, typed, [field] {
                if (field) field->setFocus();
            });
        }
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("deleteGymCancel"));
        AppDialogBoxOptions box;
        box.actions = {cancel, remove};
        box.maxWidth = 460;
        auto* dialog = new AppDialogBox(QStringLiteral("Eliminare ") + gymName + QStringLiteral("?"), body, box);
        dialog->setObjectName(QStringLiteral("deleteGymDialog"));
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    const std::optional<bool> answer = co_await std::move(shown);
    // A dialog closed without either button may carry no answer, and that counts as a refusal.
    co_return answer.value_or(false);
}
