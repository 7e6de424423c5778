/*
 * Turns the JSON reply of an import into a summary and shows that summary in a dialog.
 * TesseramentoImportSummary::of() reads the reply through three tolerant helpers, which turn
 * missing or wrongly typed fields into empty text, zero or empty lists, and gathers finished text
 * lines into titled sections. TesseramentoImportResultDialog() builds its widgets from that
 * summary alone. showTesseramentoImportResult() puts the view in an app dialog, ties the button to
 * closing the overlay and waits until the dialog is gone.
 */
#include "widgets/tesseramento_import_result_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// A field may arrive as text or as a number. The 'g' format prints 7.0 as "7" and keeps 12
// significant digits, so a longer integer comes out in exponent form. Null, booleans and other
// types give an empty string, which the line builders treat as absent.
QString tessImportText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 12);
    return {};
}

// Only a JSON number counts: 3.9 is cut to 3, while the text "3" gives 0.
int tessImportCount(const QJsonObject& reply, const char* key) {
    const QJsonValue v = reply.value(QLatin1String(key));
    return v.isDouble() ? int(v.toDouble()) : 0;
}

// toArray() yields an empty array for a missing or non-array value, so the loop needs no check of
// its own. Entries that are not objects are dropped.
QList<QJsonObject> tessImportRows(const QJsonObject& reply, const char* key) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : reply.value(QLatin1String(key)).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

}  // namespace

QString tesseramentoMemberLine(const QJsonObject& row) {
    // Parts are joined at the end, so the separator stands only between parts that exist: name "A"
    // with expiry "2030" and no number gives "A · Scade 2030".
    QStringList parts;
    const QString name = tessImportText(row.value("member_name"));
    // The dash holds the first place, so a row without a name still starts the same way.
    parts << (name.isEmpty() ? QStringLiteral("—") : name);
    const QString number = tessImportText(row.value("tessera_number"));
    if (!number.isEmpty()) parts << number;
    const QString expiry = tessImportText(row.value("expiry_date"));
    if (!expiry.isEmpty()) parts << QStringLiteral("Scade ") + expiry;
    const QString match = tessImportText(row.value("match_by"));
    // An unlisted match value adds nothing, so a raw code never reaches the screen.
    if (match == QLatin1String("fiscal_code")) parts << QStringLiteral("via codice fiscale");
    else if (match == QLatin1String("email")) parts << QStringLiteral("via email");
    else if (match == QLatin1String("name_dob")) parts << QStringLiteral("via nome e data di nascita");
    return parts.join(QStringLiteral(" · "));
}

QString tesseramentoIssueLine(const QJsonObject& row) {
    QString detail = tessImportText(row.value("detail"));
    if (detail.isEmpty()) detail = tessImportText(row.value("reason"));
    const QString r = tessImportText(row.value("row"));
    // Row 7 with reason "x" and no detail gives "Riga 7: x"; without a row number the line is just
    // "x".
    return (r.isEmpty() ? QString() : QStringLiteral("Riga ") + r + QStringLiteral(": ")) + detail;
}

TesseramentoImportSummary TesseramentoImportSummary::of(const QJsonObject& reply) {
    TesseramentoImportSummary s;
    s.totalRows = tessImportCount(reply, "total_rows");
    s.updated = tessImportCount(reply, "updated");
    s.created = tessImportCount(reply, "created");
    const QList<QJsonObject> skipped = tessImportRows(reply, "skipped");
    const QList<QJsonObject> errors = tessImportRows(reply, "errors");
    // The counters take the size of the raw arrays, not of the filtered lists: three entries of
    // which one is plain text count as 3 but produce two lines.
    s.skipped = int(reply.value("skipped").toArray().size());
    s.errors = int(reply.value("errors").toArray().size());
    auto members = [&](const char* key, const QString& title) {
        Section sec{title, {}};
        for (const QJsonObject& r : tessImportRows(reply, key)) sec.lines << tesseramentoMemberLine(r);
        if (!sec.lines.isEmpty()) s.sections.append(sec);
    };
    auto issues = [&](const QList<QJsonObject>& rows, const QString& title) {
        Section sec{title, {}};
        for (const QJsonObject& r : rows) sec.lines << tesseramentoIssueLine(r);
        if (!sec.lines.isEmpty()) s.sections.append(sec);
    };
    // The order of these four calls is the order of the sections on screen, since each one appends
    // to the same list.
    members("updated_clients", QStringLiteral("Tessere promosse → Attiva"));
    members("created_clients", QStringLiteral("Nuove tessere create"));
    issues(skipped, QStringLiteral("Righe saltate"));
    issues(errors, QStringLiteral("Errori"));
    return s;
}

// The view is returned without a parent, so the caller must put it in a dialog or layout, or
// delete it.
QWidget* TesseramentoImportResultDialog(const QJsonObject& reply, std::function<void()> onClose) {
    const TesseramentoImportSummary s = TesseramentoImportSummary::of(reply);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("tesseramentoImportResult"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLabel* total = ui::text(QString::number(s.totalRows) + QStringLiteral(" righe nel file"),
                             ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
    total->setObjectName(QStringLiteral("tessImportTotal"));
    column->addWidget(total);
    auto* counters = new QHBoxLayout();
    counters->setSpacing(px(8));
    const struct {
        const char* name;
        QString label;
        int value;
        QRgb color;
    } items[] = {{"tessImportUpdated", QStringLiteral("Promosse"), s.updated, 0xFF4ADE80},
                 {"tessImportCreated", QStringLiteral("Nuove"), s.created, 0xFF60A5FA},
                 {"tessImportSkipped", QStringLiteral("Saltate"), s.skipped, 0xFFEAB308},
                 {"tessImportErrors", QStringLiteral("Errori"), s.errors, 0xFFF87171}};
    for (const auto& it : items) {
        QColor fill = QColor::fromRgba(it.color);
        fill.setAlphaF(0.10);
        auto* card = new TintedBox({fill, QColor(), 0, 10});
        card->setObjectName(QString::fromLatin1(it.name));
        // The count is also kept as a property, so it can be read from the card without parsing
        // its label.
        card->setProperty("value", it.value);
        auto* v = new QVBoxLayout(card);
        ui::padding(v, 10, 8);
        v->setSpacing(px(2));
        v->addWidget(ui::text(QString::number(it.value), ui::TextStyle::of(20, 800, QColor::fromRgba(it.color))), 0, Qt::AlignHCenter);
        v->addWidget(ui::text(it.label, ui::TextStyle::of(11.5, 600, ClientColors::textSecondary())), 0, Qt::AlignHCenter);
        counters->addWidget(card, 1);
    }
    column->addLayout(counters);
    for (const TesseramentoImportSummary::Section& sec : s.sections) {
        QLabel* title = ui::text(sec.title, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("tessImportSection"));
        column->addWidget(title);
        for (const QString& line : sec.lines) {
            QLabel* l = ui::text(line, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
            l->setObjectName(QStringLiteral("tessImportLine"));
            // Issue details can be long; wrapping keeps them from widening the dialog.
            l->setWordWrap(true);
            column->addWidget(l);
        }
    }
    auto* close = new AppActionButton(QStringLiteral("Chiudi"), std::move(onClose), AppActionVariant::primary);
    close->setObjectName(QStringLiteral("tessImportClose"));
    column->addWidget(close, 0, Qt::AlignRight);
    return box;
}

QCoro::Task<void> showTesseramentoImportResult(QWidget* context, QJsonObject reply) {
    AppDialogOptions<bool> options;
    // The close callback must exist before the view it closes, so both share this holder, which is
    // filled once the view is built. The QPointer turns null if the view is destroyed, and a late
    // call then does nothing.
    auto content = std::make_shared<QPointer<QWidget>>();
    QWidget* view = TesseramentoImportResultDialog(reply, [content] {
        if (*content) OverlayRoute::pop(*content);
    });
    *content = view;
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, QStringLiteral("Import completato"), view, options);
    // The dialog's bool result is dropped; callers learn only that it has closed.
    co_await std::move(shown);
}
