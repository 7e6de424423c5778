/*
 * Asks the desk staff to settle money and removals, in dialogs and a sheet that answer through
 * coroutine tasks. Each prompt hands its content to the dialog or sheet helper, with callbacks
 * that close the route, and suspends until that route ends. The tender prompt keeps its choice in
 * a property of its body, which the confirm button reads; the removal prompt derives its button's
 * state from the typed name. An ending without an answer arrives as an empty optional, which the
 * two yes-or-no prompts turn into false.
 */
#include "widgets/desk_prompts.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/client_record_kit.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPainter>
#include <QVBoxLayout>


namespace {

// Takes integer cents: 4500 is shown as 45,00 €.
QString deskEuros(qint64 cents) { return number_text::price(cents); }

// The two answers of the hand confirmation: a green filled "yes", a red outlined "no", full width.
class DeskAnswerButton : public KitPressable {
public:
    DeskAnswerButton(const QString& label, const QColor& color, bool filled, std::function<void()> onPressed)
        : m_label(label), m_color(color), m_filled(filled) {
        setOnPressed(std::move(onPressed));
        setMinimumHeight(px(46));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("label", label);
    }
    QSize sizeHint() const override { return QSize(px(280), px(46)); }

protected:
    // Matches the corner radius in paintEvent; change both together.
    double focusRingRadius() const override { return pxF(12); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 1.5 wide outline is centred on this edge and reaches 0.75 beyond it, so the inset of
        // 1 keeps it from being clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = m_color;
        // Pressed wins over hovered. A filled button shifts the brightness of its colour, while an
        // outlined one starts clear and tints to 8% on hover and 16% when pressed.
        if (m_filled) fill = m_down ? m_color.darker(115) : m_hovered ? m_color.lighter(108) : m_color;
        else fill.setAlphaF(m_down ? 0.16f : m_hovered ? 0.08f : 0.0f);
        p.setPen(m_filled ? Qt::NoPen : QPen(m_color, 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(box, pxF(12), pxF(12));
        p.setPen(m_filled ? QColor(Qt::white) : m_color);
        p.setFont(ui::TextStyle::of(14.5, 700).font());
        p.drawText(box, Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    QColor m_color;
    bool m_filled;
};

// One choice of the tender prompt: a radio mark and its label.
class DeskTenderChoice : public TintedBox {
public:
    DeskTenderChoice(const QString& key, const QString& label, QWidget* parent) : TintedBox({}, parent), m_key(key) {
        setObjectName(QStringLiteral("deskTender_") + key);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(12), px(10), px(12), px(10));
        row->setSpacing(px(10));
        m_mark = record_kit::icon(QStringLiteral("circle"), 16, record_kit::mutedText(), this);
        row->addWidget(m_mark);
        row->addWidget(record_kit::label(label, 13.5, 600, ClientColors::textPrimary(), false, this), 1);
    }
    QString key() const { return m_key; }
    // Sets only how this choice looks and its chosen property. It does not clear the other choice
    // or record the tender; the choose lambda in showDeskPaymentMethodPrompt does both.
    void setChosen(bool chosen) {
        setProperty("chosen", chosen);
        QColor fill = AppColors::primary();
        fill.setAlphaF(chosen ? 0.10 : 0.0);
        setLook({.fill = chosen ? fill : ClientColors::fg(0.03),
                 .border = chosen ? AppColors::primary() : ClientColors::fg(0.12),
                 .borderWidth = 1,
                 .radius = 10});
        // m_mark is held as a plain QWidget, so the cast finds out whether it can be redrawn; if
        // it is another type, the border and fill alone show the choice.
        if (auto* mark = dynamic_cast<AppSvgIcon*>(m_mark)) {
            mark->setAssetPath(chosen ? QStringLiteral("record-circle-fill") : QStringLiteral("circle"));
            mark->setColor(chosen ? AppColors::primary() : record_kit::mutedText());
        }
    }

private:
    QString m_key;
    QWidget* m_mark;
};

}  // namespace

// Only the word manual, in any letter case, gives false. An unknown mode gives true, so asking is
// the default.
bool deskAsksForTenderIn(const QString& paymentMode) { return paymentMode.toLower() != QLatin1String("manual"); }

bool deskAsksForTender(const QJsonObject& gymSettings) {
    return deskAsksForTenderIn(json::textOf(gymSettings.value(QLatin1String("payment_mode"))));
}

// The type behind an exception_ptr is reached by throwing it again, so the function rethrows and
// catches by type. A body of {"detail": {"message": "X"}} gives X and {"detail": "Y"} gives Y. A
// null or absent detail, a body that is not an object, and other exception types fall through to
// apiErrorText.
QString deskApiErrorMessage(std::exception_ptr error) {
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a null error goes straight to
        // apiErrorText.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            if (detail.isObject() && detail.toObject().contains(QLatin1String("message")))
                return json::textOf(detail.toObject().value(QLatin1String("message")));
            if (!(detail.isNull() || detail.isUndefined())) return json::textOf(detail);
        }
    } catch (...) {
    }
    return apiErrorText(error);
}

// The strings are taken by value because the coroutine outlives the call: references to a caller's
// temporaries could dangle across the co_await.
QCoro::Task<std::optional<QString>> showDeskPaymentMethodPrompt(QWidget* context, QString clientName, qint64 amountCents) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("deskTenderPrompt"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QLabel* question = record_kit::label(AppLang::t(QStringLiteral("Hai incassato ")) + deskEuros(amountCents) +
                                             AppLang::t(QStringLiteral(" da ")) + clientName + AppLang::t(QStringLiteral(". Come?")),
                                         14, 400, ClientColors::textPrimary(), false, body);
    question->setWordWrap(true);
    question->setObjectName(QStringLiteral("deskTenderQuestion"));
    column->addWidget(question);
    auto* cash = new DeskTenderChoice(QStringLiteral("cash"), AppLang::t(QStringLiteral("Contanti")), body);
    auto* pos = new DeskTenderChoice(QStringLiteral("pos"), AppLang::t(QStringLiteral("POS / Carta")), body);
    body->setProperty("tender", QStringLiteral("cash"));
    // Stores the key and redraws both choices together, so the property that the confirm button
    // reads and the two radio marks stay in step. Tapping the card choice stores pos, marks pos
    // and clears cash.
    const auto choose = [body, cash, pos](const QString& key) {
        body->setProperty("tender", key);
        cash->setChosen(key == QLatin1String("cash"));
        pos->setChosen(key == QLatin1String("pos"));
    };
    cash->setOnTap([choose] { choose(QStringLiteral("cash")); });
    pos->setOnTap([choose] { choose(QStringLiteral("pos")); });
    // Draws the starting state; before the first setChosen call neither box has its look or its
    // chosen property.
    choose(QStringLiteral("cash"));
    column->addWidget(cash);
    column->addWidget(pos);
    AppDialogOptions<QString> options;
    // A QPointer turns null when the body is destroyed, so confirm can test it before reading. The
    // property is read at the press, not when the buttons are built, so it gives the latest
    // choice.
    QPointer<QWidget> bodyRef(body);
    options.actionsBuilder = [bodyRef](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("deskTenderCancel"));
        auto* confirm = new AppActionButton(
            AppLang::t(QStringLiteral("Conferma")),
            [route, bodyRef] { route.pop(bodyRef ? bodyRef->property("tender").toString() : QStringLiteral("cash")); },
            AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("deskTenderConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    const QString title = AppLang::t(QStringLiteral("Registra pagamento"));
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(context, title, body, options);
    const std::optional<QString> chosen = co_await std::move(dialog);
    co_return chosen;
}

QCoro::Task<bool> showManualPaymentConfirmation(QWidget* context, QString clientName, QString description,
                                                QString methodLabel, qint64 amountCents, QString question) {
    // An empty question, which is also the default argument, stands for the usual wording.
    if (question.isEmpty()) question = QStringLiteral("Il pagamento è andato a buon fine?");
    std::function<QWidget*(const DialogRoute<bool>&)> build = [clientName, description, methodLabel, amountCents,
                                                               question](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("manualPaymentConfirmation"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(22), px(10), px(22), px(22));
        column->setSpacing(px(12));
        auto* handle = new TintedBox({.fill = ClientColors::fg(0.18), .radius = 2}, sheet);
        handle->setFixedSize(px(40), px(4));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        QLabel* title = record_kit::label(question, 18, 800, ClientColors::textPrimary(), false, sheet);
        title->setObjectName(QStringLiteral("manualPaymentQuestion"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);
        QLabel* note = record_kit::label(QString::fromUtf8("Conferma solo dopo aver effettivamente incassato. Se annulli, "
                                                           "l'operazione non verrà registrata."),
                                         12.5, 400, record_kit::mutedText(), false, sheet);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        note->setObjectName(QStringLiteral("manualPaymentNote"));
        column->addWidget(note);
        auto* facts = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 14},
                                    sheet);
        auto* factColumn = new QVBoxLayout(facts);
        factColumn->setContentsMargins(px(16), px(14), px(16), px(12));
        factColumn->setSpacing(px(2));
        QLabel* amount = record_kit::label(deskEuros(amountCents), 32, 800, ClientColors::textPrimary(), false, facts);
        amount->setObjectName(QStringLiteral("manualPaymentAmount"));
        amount->setAlignment(Qt::AlignCenter);
        factColumn->addWidget(amount);
        factColumn->addSpacing(px(6));
        factColumn->addWidget(record_kit::kvLine(QStringLiteral("Metodo"), methodLabel, 90, facts));
        factColumn->addWidget(record_kit::kvLine(QStringLiteral("Descrizione"), description, 90, facts));
        // A name that is empty or only spaces gets no line, rather than a Cliente label with
        // nothing beside it.
        if (!clientName.trimmed().isEmpty()) {
            QWidget* client = record_kit::kvLine(QStringLiteral("Cliente"), clientName, 90, facts);
            client->setObjectName(QStringLiteral("manualPaymentClient"));
            factColumn->addWidget(client);
        }
        column->addWidget(facts);
        auto* yes = new DeskAnswerButton(QStringLiteral("Sì, pagamento ricevuto"), QColor(0x22, 0xC5, 0x5E), true, [route] { route.pop(true); });
        yes->setObjectName(QStringLiteral("manualPaymentYes"));
        column->addWidget(yes);
        auto* no = new DeskAnswerButton(QStringLiteral("No, annulla operazione"), QColor(0xEF, 0x44, 0x44), false, [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("manualPaymentNo"));
        column->addWidget(no);
        return sheet;
    };
    AppSheetOptions options;
    // With dismissal and dragging both off, a stray click outside or a swipe does not settle the
    // payment: the staff has to press one of the two buttons.
    options.isDismissible = false;
    options.enableDrag = false;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    const std::optional<bool> answer = co_await std::move(sheet);
    // A sheet that ends without an answer counts as not paid.
    co_return answer.value_or(false);
}

// Spaces at the ends and letter case are ignored, inner spaces are not: " mario rossi " matches
// "Mario Rossi", but two spaces between the words do not. The button and the Return key both use
// this test.
bool removalNameMatches(const QString& typed, const QString& clientName) {
    return typed.trimmed().compare(clientName.trimmed(), Qt::CaseInsensitive) == 0;
}

QCoro::Task<bool> showRemoveClientDialog(QWidget* context, QString clientName) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("removeClientDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QLabel* warning = record_kit::label(
        AppLang::t(QStringLiteral("Stai per rimuovere ")) + clientName +
            AppLang::t(QString::fromUtf8(" dalla palestra. L’abbonamento attivo verrà annullato immediatamente (nessun "
                                         "rimborso) e l’accesso al gate sarà revocato.")),
        13.5, 400, ClientColors::textPrimary(), false, body);
    warning->setWordWrap(true);
    column->addWidget(warning);
    QLabel* ask = record_kit::label(AppLang::t(QStringLiteral("Per confermare, digita il nome del cliente:")), 12.5, 400,
                                    record_kit::mutedText(), false, body);
    ask->setWordWrap(true);
    column->addWidget(ask);
    column->addWidget(record_kit::label(clientName, 13.5, 800, ClientColors::textPrimary(), true, body));
    QLineEdit* field = formField(AppLang::t(QStringLiteral("Nome del cliente")));
    field->setObjectName(QStringLiteral("removeClientName"));
    field->setParent(body);
    column->addWidget(field);
    // Focus is asked for once control is back in the event loop, after the dialog has been started
    // below. With field as the context object, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    AppDialogOptions<bool> options;
    options.maxWidth = 440;
    QPointer<QLineEdit> fieldRef(field);
    options.actionsBuilder = [fieldRef, clientName](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("removeClientCancel"));
        auto* remove = new AppActionButton(AppLang::t(QStringLiteral("Rimuovi")), [route] { route.pop(true); },
                                           AppActionVariant::danger);
        remove->setObjectName(QStringLiteral("removeClientConfirm"));
        // Disabled until a textChanged signal brings a match, and disabled again as soon as the
        // text stops matching: one letter too many turns it off.
        remove->setEnabledOverride(false);
        if (fieldRef) {
            // remove is the context object of both connections, so they end with the button and
            // this lambda never touches a deleted one.
            QObject::connect(fieldRef, &QLineEdit::textChanged, remove, [remove, clientName](const QString& text) {
                remove->setEnabledOverride(removalNameMatches(text, clientName));
            });
            // Return does not go through the button, so the disabled state cannot stop it and the
            // name has to be tested again here.
            QObject::connect(fieldRef, &QLineEdit::returnPressed, remove, [route, fieldRef, clientName] {
                if (fieldRef && removalNameMatches(fieldRef->text(), clientName)) route.pop(true);
            });
        }
        return QList<QWidget*>{cancel, remove};
    };
    const QString title = AppLang::t(QStringLiteral("Rimuovi dalla palestra"));
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(context, title, body, options);
    const std::optional<bool> confirmed = co_await std::move(dialog);
    // Cancel pops false and a dismissal gives no value; both end as false, so the caller may
    // remove the client only on true.
    co_return confirmed.value_or(false);
}

