/*
 * Turns the reply of a membership card import into a dialog with four count tiles and a section of
 * rows for each list that isn't empty. TesseramentoImportSummary::of reads the JSON once into
 * plain texts and numbers, and the widget builders work from that summary alone. The reading
 * helpers put up with absent or wrongly typed fields, so a partial reply still gives a dialog.
 * showTesseramentoImportResult shows the box as a route and waits until it is closed.
 */
#include "widgets/client_record/tesseramento_import_result_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// Each colour marks one outcome in both its tile and its section, which ties the count to the rows
// below.
const QColor kImportPromoted = QColor::fromRgba(0xFF4ADE80);
const QColor kImportNew = QColor::fromRgba(0xFF60A5FA);
const QColor kImportSkipped = QColor::fromRgba(0xFFEAB308);
const QColor kImportErrors = QColor::fromRgba(0xFFF87171);

// Text of a scalar JSON value; null, absent, array and object give an empty string, which callers
// treat as missing. Fifteen digits keep a long numeric card number whole: 123456789012 stays so,
// where the default six digits would give 1.23457e+11.
QString tessImportText(const QJsonValue& v) {
    if (v.isString()) return v.toString().trimmed();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A count sent as a string, like "12", reads as 0; only JSON numbers are taken, clamped to the
// range of int.
int tessImportCount(const QJsonObject& reply, const char* key) {
    const QJsonValue v = reply.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

// An absent key or a value that isn't an array gives an empty list, and entries that aren't
// objects are left out.
QList<QJsonObject> tessImportRows(const QJsonObject& reply, const char* key) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : reply.value(QLatin1String(key)).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The colour comes by value, so the shared constants keep their full opacity.
QColor tessImportTint(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

QLabel* tessImportLabel(const QString& text, double size, int weight, const QColor& color) {
    return ui::text(text, ui::TextStyle::of(size, weight, color));
}

QWidget* tessImportTile(const QString& label, int count, const QColor& color, const QString& name) {
    // Fill, border, border width and radius in that order; the fill and the border are the tile's
    // own colour at 10% and 30%.
    auto* tile = new TintedBox({tessImportTint(color, 0.10), tessImportTint(color, 0.30), 1, 8});
    tile->setObjectName(name);
    // Keeps the count readable as a number, apart from the label that draws it.
    tile->setProperty("value", count);
    auto* v = new QVBoxLayout(tile);
    v->setContentsMargins(px(4), px(8), px(4), px(8));
    v->setSpacing(px(2));
    v->addWidget(tessImportLabel(QString::number(count), 18, 800, color), 0, Qt::AlignHCenter);
    v->addWidget(tessImportLabel(label, 10, 500, ClientColors::textSecondary()), 0, Qt::AlignHCenter);
    return tile;
}

QWidget* tessImportSectionHeader(const QString& title, const QColor& color) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("tessImportSection"));
    row->setProperty("title", title);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(6));
    auto* bar = new TintedBox({color, QColor(), 0, 2});
    bar->setFixedSize(px(4), px(14));
    h->addWidget(bar, 0, Qt::AlignVCenter);
    h->addWidget(tessImportLabel(title, 13, 700, ClientColors::textPrimary()), 1);
    return row;
}

QWidget* tessImportOutcomeRow(const TesseramentoOutcome& o, const QColor& color) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("tessImportOutcome"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, px(3), 0, px(3));
    h->setSpacing(px(8));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QLabel* name = tessImportLabel(o.name, 12.5, 600, ClientColors::textPrimary());
    name->setObjectName(QStringLiteral("tessImportName"));
    name->setMinimumWidth(px(60));
    texts->addWidget(name);
    // Without a detail no label is made, so the row doesn't keep an empty second line.
    if (!o.detail.isEmpty()) {
        QLabel* detail = tessImportLabel(o.detail, 10.5, 400, ClientColors::textTertiary());
        detail->setObjectName(QStringLiteral("tessImportDetail"));
        texts->addWidget(detail);
    }
    h->addLayout(texts, 1);
    auto* pill = new TintedBox({tessImportTint(color, 0.12), tessImportTint(color, 0.30), 1, 6});
    auto* ph = new QHBoxLayout(pill);
    ph->setContentsMargins(px(8), px(3), px(8), px(3));
    QLabel* number = tessImportLabel(o.number, 11, 700, color);
    number->setObjectName(QStringLiteral("tessImportNumber"));
    // (the app font's figures are tabular already; Qt 6.4 sets no OpenType features)
    ph->addWidget(number);
    h->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
}

QWidget* tessImportIssueRow(const TesseramentoIssue& issue) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("tessImportIssue"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, px(4));
    h->setSpacing(0);
    QLabel* number = tessImportLabel(issue.row, 11, 600, ClientColors::textTertiary());
    number->setObjectName(QStringLiteral("tessImportIssueRow"));
    // One fixed width for all row numbers, so that the texts beside them start at the same edge,
    // "#7" or "#120" alike.
    number->setFixedWidth(px(36));
    number->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(number, 0, Qt::AlignTop);
    QLabel* text = tessImportLabel(issue.text, 11.5, 400, ClientColors::textPrimary());
    text->setObjectName(QStringLiteral("tessImportIssueText"));
    text->setWordWrap(true);
    h->addWidget(text, 1);
    return row;
}

}  // namespace

// Display name of a match key. An unknown key is returned unchanged, so a new kind of match still
// shows something.
QString tesseramentoMatchLabel(const QString& matchBy) {
    if (matchBy == QLatin1String("fiscal_code")) return QStringLiteral("Codice Fiscale");
    if (matchBy == QLatin1String("email")) return QStringLiteral("Email");
    if (matchBy == QLatin1String("name_dob")) return QStringLiteral("Nome + Data Nascita");
    return matchBy;
}

// Missing name and number become a dash, while a missing expiry or match just drops out of the
// detail. Expiry "2025-12-31" with match "email" gives "Scade 2025-12-31  ·  match: Email"; with
// neither, the detail stays empty and the row has one line.
TesseramentoOutcome tesseramentoOutcome(const QJsonObject& row) {
    TesseramentoOutcome o;
    o.name = tessImportText(row.value("member_name"));
    if (o.name.isEmpty()) o.name = QStringLiteral("—");
    o.number = tessImportText(row.value("tessera_number"));
    if (o.number.isEmpty()) o.number = QStringLiteral("—");
    const QString expiry = tessImportText(row.value("expiry_date"));
    const QString match = tessImportText(row.value("match_by"));
    if (!expiry.isEmpty() && !match.isEmpty())
        o.detail = QStringLiteral("Scade ") + expiry + QString::fromUtf8("  ·  match: ") + tesseramentoMatchLabel(match);
    else if (!expiry.isEmpty())
        o.detail = QStringLiteral("Scade ") + expiry;
    else if (!match.isEmpty())
        o.detail = QStringLiteral("match: ") + tesseramentoMatchLabel(match);
    return o;
}

TesseramentoIssue tesseramentoIssue(const QJsonObject& row) {
    TesseramentoIssue issue;
    const QString number = tessImportText(row.value("row"));
    // Row 7 reads "#7"; a reply without a row number reads "#?".
    issue.row = QLatin1Char('#') + (number.isEmpty() ? QStringLiteral("?") : number);
    const QJsonValue detail = row.value("detail");
    // `reason` is used only when `detail` is absent or null. A detail of any other kind wins, even
    // if its text comes out empty.
    issue.text = !detail.isUndefined() && !detail.isNull() ? tessImportText(detail) : tessImportText(row.value("reason"));
    return issue;
}

// Lists the titles of the sections that have rows, in the dialog's order. The dialog spells out
// the same titles itself, so a changed title or order has to be changed in both places.
QStringList TesseramentoImportSummary::sectionTitles() const {
    QStringList out;
    if (!updatedClients.isEmpty()) out << QString::fromUtf8("Tessere promosse → Attiva");
    if (!createdClients.isEmpty()) out << QStringLiteral("Nuove tessere create");
    if (!skippedRows.isEmpty()) out << QStringLiteral("Righe saltate");
    if (!errorRows.isEmpty()) out << QStringLiteral("Errori");
    return out;
}

// The promoted and new counts are the numbers the reply states, not the lengths of their lists, so
// a tile can show 40 above fewer rows.
TesseramentoImportSummary TesseramentoImportSummary::of(const QJsonObject& reply) {
    TesseramentoImportSummary s;
    s.totalRows = tessImportCount(reply, "total_rows");
    s.updated = tessImportCount(reply, "updated");
    s.created = tessImportCount(reply, "created");
    for (const QJsonObject& r : tessImportRows(reply, "updated_clients")) s.updatedClients << tesseramentoOutcome(r);
    for (const QJsonObject& r : tessImportRows(reply, "created_clients")) s.createdClients << tesseramentoOutcome(r);
    for (const QJsonObject& r : tessImportRows(reply, "skipped")) s.skippedRows << tesseramentoIssue(r);
    for (const QJsonObject& r : tessImportRows(reply, "errors")) s.errorRows << tesseramentoIssue(r);
    // Skipped rows and errors have no number of their own here: the count is the length of the raw
    // array, entries that aren't objects included.
    s.skipped = int(reply.value("skipped").toArray().size());
    s.errors = int(reply.value("errors").toArray().size());
    return s;
}

// Builds the box without showing it; onClose runs when "Chiudi" is pressed. The box is returned
// without a parent, so the caller takes it over.
QWidget* TesseramentoImportResultDialog(const QJsonObject& reply, std::function<void()> onClose) {
    const TesseramentoImportSummary s = TesseramentoImportSummary::of(reply);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("tessImportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long texts have to wrap or shrink rather
    // than scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, px(4), 0);
    column->setSpacing(0);
    QLabel* total = tessImportLabel(QString::number(s.totalRows) + QStringLiteral(" righe nel file"), 12, 400, ClientColors::textTertiary());
    total->setObjectName(QStringLiteral("tessImportTotal"));
    column->addWidget(total);
    column->addSpacing(px(12));
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(px(8));
    tiles->addWidget(tessImportTile(QStringLiteral("Promosse"), s.updated, kImportPromoted, QStringLiteral("tessImportUpdated")), 1);
    tiles->addWidget(tessImportTile(QStringLiteral("Nuove"), s.created, kImportNew, QStringLiteral("tessImportCreated")), 1);
    tiles->addWidget(tessImportTile(QStringLiteral("Saltate"), s.skipped, kImportSkipped, QStringLiteral("tessImportSkipped")), 1);
    tiles->addWidget(tessImportTile(QStringLiteral("Errori"), s.errors, kImportErrors, QStringLiteral("tessImportErrors")), 1);
    column->addLayout(tiles);
    // An empty list adds nothing at all, not even its spacing or header, so the sections that
    // remain keep even gaps.
    const auto outcomes = [&](const QString& title, const QList<TesseramentoOutcome>& rows, const QColor& color) {
        if (rows.isEmpty()) return;
        column->addSpacing(px(16));
        column->addWidget(tessImportSectionHeader(title, color));
        column->addSpacing(px(6));
        for (const TesseramentoOutcome& o : rows) column->addWidget(tessImportOutcomeRow(o, color));
    };
    const auto issues = [&](const QString& title, const QList<TesseramentoIssue>& rows, const QColor& color) {
        if (rows.isEmpty()) return;
        column->addSpacing(px(16));
        column->addWidget(tessImportSectionHeader(title, color));
        column->addSpacing(px(6));
        for (const TesseramentoIssue& i : rows) column->addWidget(tessImportIssueRow(i));
    };
    outcomes(QString::fromUtf8("Tessere promosse → Attiva"), s.updatedClients, kImportPromoted);
    outcomes(QStringLiteral("Nuove tessere create"), s.createdClients, kImportNew);
    issues(QStringLiteral("Righe saltate"), s.skippedRows, kImportSkipped);
    issues(QStringLiteral("Errori"), s.errorRows, kImportErrors);
    // Takes up spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    // Has to follow setWidget, which switches the content's background filling on; set earlier it
    // would be undone and an opaque area would cover the dialog's colour.
    content->setAutoFillBackground(false);
    // At most 520 × 560: as tall as the content up to that.
    scroll->setMaximumSize(px(520), px(560));
    // Lets the finished layout settle before its height is read. Content 300 high gives a minimum
    // of 300, and content 900 high gives px(560) and scrolls.
    content->adjustSize();
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), px(560)));

    auto* close = new AppActionButton(QStringLiteral("Chiudi"), onClose, AppActionVariant::neutral);
    close->setObjectName(QStringLiteral("tessImportClose"));
    auto* icon = new AppGlyphIcon(AppIcons::tickCircle, 20, kImportPromoted);
    AppDialogBoxOptions options;
    options.leading = icon;
    options.actions = {close};
    options.maxWidth = 440;
    options.dismissible = true;
    auto* box = new AppDialogBox(QStringLiteral("Import completato"), scroll, options);
    box->setObjectName(QStringLiteral("tesseramentoImportResult"));
    return box;
}

QCoro::Task<void> showTesseramentoImportResult(QWidget* context, QJsonObject reply) {
    // The builder holds its own copy of the reply, so it doesn't depend on this coroutine's
    // parameter. "Chiudi" dismisses the route it was built for.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [reply](const DialogRoute<bool>& route) -> QWidget* {
        return TesseramentoImportResultDialog(reply, [route] { route.dismiss(); });
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    // Waits for the closing only; the dialog's value carries nothing and is dropped.
    co_await std::move(shown);
}
