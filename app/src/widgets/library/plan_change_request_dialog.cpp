/*
 * Lets a client ask the trainer to change a plan: tick exercises, give a reason for each, add a
 * general note, and send it all as one request. A DialogState shared by the body, the buttons and
 * the running request holds what was entered. Widgets are throwaway views of it: a toggle, an
 * error or a change of the sending flag updates the state first and then rebuilds the body from
 * it. Two free functions stand apart from the widgets, one building the request's items and one
 * recognising the server's trainer lock error.
 */
#include "widgets/library/plan_change_request_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/library_table.h"

#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

// Choices and reasons are keyed by position in the exercises list, so two exercises with the same
// name stay apart. Walking the list rather than the set gives the items plan order: for A, B, C
// with chosen {2, 0} and reasons {0: " dolore "}, the result is A with "dolore", then C with an
// empty reason. Chosen positions outside the list are ignored.
QJsonArray buildPlanChangeItems(const QList<PlanChangeExercise>& exercises, const QSet<int>& chosen,
                                const QHash<int, QString>& reasons) {
    QJsonArray items;
    for (int i = 0; i < exercises.size(); ++i) {
        if (!chosen.contains(i)) continue;
        QJsonObject item{{QStringLiteral("exercise_name"), exercises[i].name}};
        // Without an id the key is left out altogether, not sent as null.
        if (exercises[i].exerciseId) item.insert(QStringLiteral("exercise_id"), *exercises[i].exerciseId);
        // A missing reason becomes an empty string, so the key is present in each item. Reasons
        // typed for a row that was unticked later don't get here.
        item.insert(QStringLiteral("reason"), reasons.value(i).trimmed());
        items.append(item);
    }
    return items;
}

// Rethrows the stored exception to learn its type. A null pointer, another exception type or an
// HTTP status other than 403 gives false.
bool isTrainerLockedError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response() || e.response()->statusCode != 403) return false;
        const QJsonValue body = e.response()->data;
        // A 403 alone isn't enough, the body must name the lock. {"detail": "trainer_locked: x"}
        // matches by its prefix, while a missing, null, array or object detail leaves the text
        // empty and gives false.
        if (body.isObject()) {
            const QJsonValue detail = body.toObject().value(QLatin1String("detail"));
            QString text;
            if (detail.isString()) text = detail.toString();
            else if (detail.isDouble()) text = QString::number(detail.toDouble());
            else if (detail.isBool()) text = detail.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            return text.startsWith(QLatin1String("trainer_locked"));
        }
        // The same prefix is accepted when the whole body is a bare string.
        if (body.isString()) return body.toString().startsWith(QLatin1String("trainer_locked"));
        return false;
    } catch (...) {
    }
    return false;
}

namespace plan_change_detail {

// Everything the user entered, kept outside the widgets because a rebuild replaces them. The ints
// are positions in the exercises list, which must therefore keep its order while the dialog is
// open. A reason outlives the unticking of its row, so ticking it again brings the text back.
struct DialogState {
    QSet<int> chosen;
    QHash<int, QString> reasons;
    QString note;
    bool sending = false;
    std::optional<QString> error;
};

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(px(10));
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(library_ink::faint().name(QColor::HexArgb)));
    return label;
}

// HexArgb writes the colours as #AARRGGBB, which keeps their alpha; the default name() would drop
// it and paint the tints opaque. The first arg() call fills %1 to %3 together, the second fills
// %4.
QString fieldStyle(double fontPx) {
    return QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 6px 8px;"
                          " color: %3; font-size: %4px; }")
        .arg(ClientColors::fg(0.03).name(QColor::HexArgb), ClientColors::fg(0.10).name(QColor::HexArgb),
             library_ink::strong().name(QColor::HexArgb))
        .arg(px(fontPx));
}

// The height may grow between two line counts. With a line spacing of 18 and px() at scale 1, 1 to
// 2 lines give 18 + 16 = 34 up to 36 + 18 = 54.
QPlainTextEdit* textField(const QString& hint, const QString& text, int minLines, int maxLines, double fontPx) {
    auto* field = new QPlainTextEdit(text);
    field->setPlaceholderText(hint);
    field->setStyleSheet(fieldStyle(fontPx));
    // Tab moves on to the next field; a plain text edit would otherwise insert a tab character.
    field->setTabChangesFocus(true);
    const int line = QFontMetrics(field->font()).lineSpacing();
    field->setMinimumHeight(line * minLines + px(16));
    field->setMaximumHeight(line * maxLines + px(18));
    return field;
}

// One exercise: the tick line and, once chosen, the reason field.
class ExerciseChoice : public QWidget {
public:
    // The tick is fixed for the widget's lifetime: a click calls onToggle, and the body answers
    // with a new widget in the other state. The reason text is set before textChanged is
    // connected, so building a row doesn't report an edit.
    ExerciseChoice(const QString& name, bool selected, const QString& reason, bool enabled, std::function<void()> onToggle,
                   std::function<void(QString)> onReason)
        : m_selected(selected), m_enabled(enabled), m_onToggle(std::move(onToggle)) {
        setObjectName(QStringLiteral("planChangeExercise"));
        setProperty("exerciseName", name);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(px(10), px(8), px(10), px(selected ? 10 : 8));
        column->setSpacing(px(8));
        auto* label = ui::text(name, ui::TextStyle::of(13.5, 600, library_ink::strong()));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps the label clear of the check box, which paintEvent draws by hand and the layout
        // knows nothing about.
        column->addLayout(ui::hbox({ui::gap(26), label, ui::stretch()}));
        if (selected) {
            m_reason = textField(AppLang::t(QStringLiteral("Perché? Es. \"mi fa male la spalla\"")), reason, 1, 2, 13);
            m_reason->setObjectName(QStringLiteral("planChangeReason"));
            m_reason->setEnabled(enabled);
            QObject::connect(m_reason, &QPlainTextEdit::textChanged, this,
                             [this, onReason] { onReason(m_reason->toPlainText()); });
            column->addWidget(m_reason);
        }
    }

protected:
    // Only the tick line toggles. At scale 1 a release at y = 20 does, while one at y = 50, in the
    // padding around the reason field, doesn't untick the row. The callback comes last because it
    // can lead to a rebuild that schedules this widget for deletion.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_enabled && e->position().y() < px(36) && m_onToggle) m_onToggle();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_selected ? AppColors::primary() : ClientColors::fg(0.04);
        if (m_selected) fill.setAlphaF(0.08f);
        QColor border = AppColors::primary();
        border.setAlphaF(m_selected ? 0.5f : 0.0f);
        p.setPen(m_selected ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(fill);
        // The half pixel inset keeps the 1 px outline inside the widget instead of cutting it at
        // the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
        // An 18 px box centred in a 20 px line below the top margin. At scale 1 it spans x 10 to
        // 28 and y 9 to 27, and the tick below uses fractions of it, starting at 10 + 18 * 0.26 =
        // 14.68.
        const QRectF box(px(10), px(8) + (px(20) - px(18)) / 2.0, px(18), px(18));
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(box, px(4), px(4));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.68);
            tick.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.34);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(library_ink::faint(), 1.5));
            p.setBrush(Qt::NoBrush);
            // Pulled in by 1 px so that the 1.5 px stroke stays within the box.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), px(4), px(4));
        }
    }

private:
    bool m_selected;
    bool m_enabled;
    std::function<void()> m_onToggle;
    QPlainTextEdit* m_reason = nullptr;
};

// The dialog's body, rebuilt whenever the choice, sending or the error change.
class PlanChangeBody : public QWidget {
public:
    PlanChangeBody(QList<PlanChangeExercise> exercises, QString title, std::shared_ptr<DialogState> state)
        : m_exercises(std::move(exercises)), m_title(std::move(title)), m_state(std::move(state)) {
        setObjectName(QStringLiteral("planChangeBody"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(px(20), px(4), px(20), px(4));
        m_column->setSpacing(0);
        rebuild();
    }
    // Throws away all rows and builds them again from the state. Call it after changing the state,
    // and not on typing: it would replace the field being typed in, with its focus and cursor.
    void rebuild() {
        while (QLayoutItem* item = m_column->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // takeAt() detaches the layout item but leaves the widget alive as a child. It is
                // hidden at once so that old and new rows don't overlap, and deleted later because
                // the rebuild may have been started by that widget's own mouse handler.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        auto* intro = ui::text(AppLang::tArgs(QStringLiteral("\"{t}\" è del tuo trainer: indica cosa vorresti cambiare e perché, lui riceverà la richiesta."),
                                              {{QStringLiteral("t"), m_title}}),
                               ui::TextStyle::of(13, 400, library_ink::secondary()));
        intro->setWordWrap(true);
        m_column->addWidget(intro);
        if (!m_exercises.isEmpty()) {
            m_column->addSpacing(px(14));
            m_column->addWidget(caption(AppLang::t(QStringLiteral("ESERCIZI DA CAMBIARE"))));
            m_column->addSpacing(px(6));
            for (int i = 0; i < m_exercises.size(); ++i) {
                if (i > 0) m_column->addSpacing(px(6));
                // The callbacks share the state by pointer and guard the body separately, so they
                // don't depend on the body outliving them.
                auto state = m_state;
                QPointer<PlanChangeBody> self(this);
                m_column->addWidget(new ExerciseChoice(
                    m_exercises[i].name, state->chosen.contains(i), state->reasons.value(i), !state->sending,
                    [self, state, i] {
                        if (state->chosen.contains(i)) state->chosen.remove(i);
                        else state->chosen.insert(i);
                        // A changed choice makes the last error stale, so the rebuild below shows
                        // none.
                        state->error.reset();
                        if (self) self->rebuild();  // the row that was clicked goes later, not now
                    },
                    [state, i](QString text) { state->reasons.insert(i, text); }));
            }
        }
        m_column->addSpacing(px(14));
        m_column->addWidget(caption(AppLang::t(QStringLiteral("QUALE MODIFICA VUOI APPORTARE?"))));
        m_column->addSpacing(px(6));
        auto* note = textField(AppLang::t(QStringLiteral("Es. \"Vorrei sostituire lo squat con la pressa il martedì\"")), m_state->note, 2, 3, 13);
        note->setObjectName(QStringLiteral("planChangeNote"));
        note->setEnabled(!m_state->sending);
        auto state = m_state;
        // Typing updates the state without a rebuild; the next rebuild then puts the text back
        // into a new field.
        QObject::connect(note, &QPlainTextEdit::textChanged, note, [state, note] { state->note = note->toPlainText(); });
        m_column->addWidget(note);
        if (m_state->error) {
            m_column->addSpacing(px(8));
            auto* error = ui::text(*m_state->error, ui::TextStyle::of(12, 500, ClientColors::danger()));
            error->setObjectName(QStringLiteral("planChangeError"));
            error->setWordWrap(true);
            m_column->addWidget(error);
        }
        // Shown now, not on the layout's next pass, so the dialog never shows a gap.
        for (int i = 0; i < m_column->count(); ++i)
            if (QWidget* w = m_column->itemAt(i)->widget(); w && isVisible()) w->show();
        // The rows change the size the body asks for, so both the body and the widget around it
        // report it to their layouts.
        updateGeometry();
        if (QWidget* box = parentWidget()) box->updateGeometry();
    }

private:
    QList<PlanChangeExercise> m_exercises;
    QString m_title;
    std::shared_ptr<DialogState> m_state;
    QVBoxLayout* m_column;
};

}  // namespace plan_change_detail

namespace pchange = plan_change_detail;

// Resolves to true once the request was accepted and to false for a cancel or a close without an
// answer. The container reference is read before the first suspension and not used after it.
QCoro::Task<bool> showPlanChangeRequestSheet(QWidget* context, core::ProviderContainer& ref, QList<PlanChangeExercise> exercises,
                                             QString planTitle, QString workoutId) {
    QPointer<QWidget> alive(context);
    auto state = std::make_shared<pchange::DialogState>();
    auto* body = new pchange::PlanChangeBody(exercises, planTitle, state);
    QPointer<pchange::PlanChangeBody> bodyRef(body);
    const bool listsExercises = !exercises.isEmpty();
    std::shared_ptr<ClientService> service = ref.read(clientServiceProvider);
    AppDialogOptions<bool> options;
    options.barrierDismissible = false;
    options.maxWidth = 480;
    options.actionsBuilder = [state, bodyRef, exercises, workoutId, service, listsExercises](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("planChangeCancel"));
        // Made without a handler, because the handler needs redraw, and redraw needs both buttons.
        auto* send = new AppActionButton(AppLang::t(QStringLiteral("Invia richiesta")), {}, AppActionVariant::primary);
        send->setObjectName(QStringLiteral("planChangeSend"));
        QPointer<AppActionButton> cancelRef(cancel), sendRef(send);
        // Brings buttons and body in line with the state. Each pointer is checked on its own,
        // since a request can finish after the widgets are gone.
        auto redraw = [state, bodyRef, cancelRef, sendRef] {
            if (sendRef) {
                sendRef->setLabel(state->sending ? AppLang::t(QStringLiteral("Invio…")) : AppLang::t(QStringLiteral("Invia richiesta")));
                sendRef->setEnabledOverride(!state->sending);
            }
            if (cancelRef) cancelRef->setEnabledOverride(!state->sending);
            if (bodyRef) bodyRef->rebuild();
        };
        send->setOnPressed([state, route, redraw, exercises, workoutId, service, listsExercises] {
            if (state->sending) return;
            const QJsonArray items = buildPlanChangeItems(exercises, state->chosen, state->reasons);
            const QString message = state->note.trimmed();
            // A ticked exercise is enough even without a reason, and so is a note alone. With
            // nothing ticked, a note of spaces trims to empty and is refused, with a message that
            // mentions exercises when there are some to choose.
            if (items.isEmpty() && message.isEmpty()) {
                state->error = listsExercises ? AppLang::t(QStringLiteral("Scegli almeno un esercizio o scrivi cosa vorresti"))
                                              : AppLang::t(QStringLiteral("Scrivi cosa vorresti cambiare"));
                redraw();
                return;
            }
            // Set before redraw(), which reads it to disable the fields and buttons; the check at
            // the top turns away a second press meanwhile.
            state->sending = true;
            state->error.reset();
            redraw();
            // The lambda captures nothing and takes all it needs as parameters. Parameters are
            // copied into the coroutine frame, whereas captures would live in this temporary
            // closure, which is destroyed at the end of the statement while the request is still
            // waiting.
            [](std::shared_ptr<pchange::DialogState> state, DialogRoute<bool> route, std::function<void()> redraw,
               std::shared_ptr<ClientService> service, QJsonArray items, QString message, QString workoutId) -> QCoro::Task<void> {
                // The catch block just logs, so success and failure meet below at one check that
                // the dialog still exists.
                bool ok = false;
                try {
                    co_await service->createPlanChangeRequest(items, message, workoutId);
                    ok = true;
                } catch (...) {
                    core::logLine(QStringLiteral("[PlanChange] request failed: ") + apiErrorText(std::current_exception()));
                }
                if (!route.route()) co_return;  // the dialog is gone
                if (ok) {
                    route.pop(true);
                    co_return;
                }
                // Ticks, reasons and note are untouched by a failure, so the redraw shows them
                // again, enabled and ready for another try.
                state->sending = false;
                state->error = AppLang::t(QStringLiteral("Invio non riuscito, riprova"));
                redraw();
            }(state, route, redraw, service, items, message, workoutId);
        });
        return QList<QWidget*>{cancel, send};
    };
    const std::optional<bool> sent = co_await showAppDialog<bool>(context, AppLang::t(QStringLiteral("Richiedi modifica")), body, options);
    if (sent && *sent) {
        // The widget that opened the dialog may have been destroyed meanwhile; the toast is
        // skipped then, but the answer is still true.
        if (alive) showAppToast(alive, AppLang::t(QStringLiteral("Richiesta inviata al trainer")));
        co_return true;
    }
    co_return false;
}
