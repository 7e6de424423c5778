// The receipt of one payouts transaction: the sheet, the A5 PDF, the links
// kept online and the local print of its fiscal receipt.

#include "widgets/card_payments/quorin_data_summary.h"

#include "core/json.h"
#include "utils/number_text.h"
#include "widgets/file_save_kit.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/status_words.h"
#include "providers/owner_service_provider.h"
#include "services/chat_media_saver.h"
#include "services/local_printer_service.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/server_time.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/external_links.h"
#include "widgets/receipts/fiscal_receipt_block.h"
#include "widgets/layout.h"
#include "widgets/receipts/receipt_actions.h"
#include "widgets/receipts/receipt_reconfirm_sheet.h"
#include "widgets/tinted_box.h"

#include <QBuffer>
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace quorin {

namespace {

// A missing key, a null and a value of another type all give an empty object, so callers can read
// nested keys without checks and get their fallbacks.
QJsonObject receiptMap(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

// The fallback applies only when the key is absent or null. A value that is present, even an empty
// string, goes through textOf instead, so an empty description does not turn into "Pagamento".
QString receiptText(const QJsonObject& t, const char* key, const char* fallback = "") {
    const QJsonValue v = t.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString::fromUtf8(fallback);
    return textOf(t, QLatin1String(key));
}

// Only a finite JSON number counts as a rate, so the string "22" gives no rate. No rate and a rate
// of 0 must stay distinct: amountLines prints an exemption line for 0 and nothing for a missing
// rate.
std::optional<int> receiptRate(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
    return json::clampToInt(v.toDouble());
}

// Half away from zero.
qint64 receiptRound(double v) { return qint64(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// Turns the raw transaction and the list payload into one set of display values. The sheet and the
// PDF both start from this result, so they show the same names and amounts. Missing fields become
// fallbacks and never stop the receipt from being built.
Receipt receiptOf(const QJsonObject& t, const QJsonObject& payload) {
    Receipt r;
    const QJsonValue amount = t.value(QLatin1String("amount"));
    // An amount that is not a number, or that cannot be converted to cents, counts as 0. From here
    // on the sums are kept in whole cents.
    r.amountCents = amount.isDouble() ? money::centsFromEuros(amount.toDouble()).value_or(0) : 0;
    r.description = receiptText(t, "description", "Pagamento");
    r.createdAt = receiptText(t, "created_at");
    r.clientName = receiptText(t, "client_name");
    r.source = receiptText(t, "source", "stripe");
    r.paymentMethod = receiptText(t, "payment_method");
    r.category = receiptText(t, "iva_category");
    r.code = receiptText(t, "receipt_code");
    r.receiptUrl = receiptText(t, "receipt_url");
    r.issuedPdfUrl = receiptText(t, "ricevuta_pdf_url");
    r.id = receiptText(t, "id");
    const QJsonObject meta = receiptMap(payload, "tax_regime_meta");
    r.regime = receiptText(meta, "regime");
    r.disclosure = receiptText(meta, "disclosure");
    r.rate = receiptRate(t.value(QLatin1String("iva_rate_percent")));
    // The transaction's own rate wins over the default one. A transaction rate of 0 is still a set
    // value, so it is kept and the default is not read.
    if (!r.rate) r.rate = receiptRate(meta.value(QLatin1String("default_iva_rate")));
    const QJsonValue include = payload.value(QLatin1String("prices_include_iva"));
    // Prices count as including VAT unless the payload holds an explicit boolean false.
    r.pricesIncludeVat = include.isBool() ? include.toBool() : true;
    const QJsonObject issuer = receiptMap(payload, "issuer");
    r.issuerName = receiptText(issuer, "display_name");
    if (r.issuerName.isEmpty()) r.issuerName = receiptText(payload, "gym_name");
    r.vatNumber = receiptText(issuer, "vat_number");
    r.address = receiptText(issuer, "address");
    // An absent or null regime is passed as no value rather than as an empty string, because
    // r.regime is empty in both cases and can no longer tell them apart.
    r.sports = isRicevutaSportivaRegime(meta.contains(QLatin1String("regime")) && !meta.value(QLatin1String("regime")).isNull()
                                            ? std::optional<QString>(r.regime)
                                            : std::nullopt);
    // These values stand when the rate is missing, zero or negative: net and gross both equal the
    // amount paid. A positive rate changes one of them below.
    r.netCents = r.amountCents;
    r.grossCents = r.amountCents;
    if (r.rate && *r.rate > 0) {
        const int rate = *r.rate;
        if (r.pricesIncludeVat) {
            // The VAT is taken out of the amount: 1000 cents at 22% give 100000 / 122 = 819.67, so
            // net is 820. The VAT is then the difference, 180, and not a second rounding, so that
            // net plus VAT always equals the total to the cent.
            r.netCents = receiptRound(double(r.amountCents) * 100.0 / (100.0 + rate));
            r.vatCents = r.amountCents - r.netCents;
        } else {
            // The VAT is added on top: 1000 cents at 22% give 220 of VAT and a gross of 1220,
            // while net stays at 1000.
            r.vatCents = receiptRound(double(r.amountCents) * rate / 100.0);
            r.grossCents = r.amountCents + r.vatCents;
        }
    }
    return r;
}

// Builds the rows for both outputs; the caller passes the formatter, sheetEur or pdfEur, so only
// the way money is written differs. The total row comes last and is the only one flagged as total,
// which the callers use to draw it larger.
QList<AmountLine> amountLines(const Receipt& r, const std::function<QString(qint64)>& format) {
    QList<AmountLine> out;
    if (r.rate && *r.rate > 0) {
        out.append({QStringLiteral("Imponibile"), format(r.netCents)});
        out.append({QStringLiteral("IVA ") + QString::number(*r.rate) + QLatin1Char('%'), format(r.vatCents)});
    } else if (r.rate && *r.rate == 0) {
        // A rate of exactly 0 is a statement of its own and gets a dash instead of an amount. A
        // missing or negative rate adds no row here, leaving just the total.
        out.append({QStringLiteral("Esente IVA"), QString::fromUtf8("—")});
    }
    out.append({QStringLiteral("Totale"), format(r.grossCents), true});
    return out;
}

QString sheetEur(qint64 cents) { return number_text::price(cents); }
QString pdfEur(qint64 cents) { return QStringLiteral("EUR ") + money::formatCents(cents); }

// The pdf flag changes only the letter case of the heading. The receipt code follows after a dot
// when there is one, and is left as it came.
QString receiptTitle(const Receipt& r, bool pdf) {
    QString title = r.sports ? (pdf ? QStringLiteral("RICEVUTA SPORTIVA") : QStringLiteral("Ricevuta sportiva"))
                             : (pdf ? QStringLiteral("RICEVUTA") : QStringLiteral("Ricevuta"));
    if (!r.code.isEmpty()) title += QString::fromUtf8(" · ") + r.code;
    return title;
}

// The payment method is shown only for the stripe source, as in "Stripe (card)". For the other
// sources the text comes from the source alone and paymentMethod is ignored.
QString pdfMethodText(const Receipt& r) {
    if (r.source == QLatin1String("stripe"))
        return r.paymentMethod.isEmpty() ? QStringLiteral("Stripe") : QStringLiteral("Stripe (") + r.paymentMethod + QLatin1Char(')');
    return status_words::paymentMethod(r.source);
}

// Returns the text placed beside the source chip. It is empty when the method merely repeats the
// source, so "Stripe" next to a "stripe" source is not shown twice. Just the method is lowered
// before comparing, so the match relies on a lower-case source.
QString sheetMethodDetail(const Receipt& r) {
    if (r.paymentMethod.isEmpty() || r.paymentMethod.toLower() == r.source) return QString();
    return QLatin1Char('(') + r.paymentMethod + QLatin1Char(')');
}

// Builds the name from the code and the creation day. Code "A-12/7" becomes "A_12_7" and gives
// "ricevuta_A_12_7_" plus the day and ".pdf". With no code and no readable date the name is
// "ricevuta_receipt.pdf", so two such receipts ask for the same name.
QString pdfFileName(const QJsonObject& t) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString code = receiptText(t, "receipt_code");
    // A whole run of other characters becomes one underscore, which keeps slashes and dots out of
    // the file name. Underscores left at either end are then stripped, so a code made only of
    // symbols ends up empty and is skipped.
    code.replace(others, QStringLiteral("_"));
    while (code.startsWith(QLatin1Char('_'))) code.remove(0, 1);
    while (code.endsWith(QLatin1Char('_'))) code.chop(1);
    const QString created = receiptText(t, "created_at").trimmed();
    const std::optional<QDateTime> at = created.isEmpty() ? std::nullopt : parseServerTime(created);
    const QString date = at ? at->date().toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("receipt");
    return QStringLiteral("ricevuta_") + (code.isEmpty() ? QString() : code + QLatin1Char('_')) + date + QStringLiteral(".pdf");
}

namespace {

// The page is measured in points and these two values are the size of A5. They must agree with the
// page size and the resolution set in buildReceiptPdf, or the footer will miss the bottom edge.
constexpr double kPdfWidth = 419.53;
constexpr double kPdfHeight = 595.28;
constexpr double kPdfLeft = 32;
constexpr double kPdfTop = 36;
constexpr double kPdfBottom = 28;

// A cursor that writes down the page: each drawing method starts at y and leaves y below what it
// drew, so calls must be made in reading order. It only borrows the painter, which has to outlive
// it.
struct PdfPen {
    QPainter& p;
    double y = kPdfTop;
    // The left margin is used on both sides: 419.53 - 64 leaves 355.53 points for text.
    double width = kPdfWidth - 2 * kPdfLeft;

    QFont font(double size, bool bold, bool italic = false, double spacing = 0) const {
        QFont f;
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        if (spacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return f;
    }
    // A line of text across the width (wrapping), advancing y.
    void text(const QString& s, const QFont& f, const QColor& color, Qt::Alignment align) {
        p.setFont(f);
        p.setPen(color);
        const QRectF box(kPdfLeft, y, width, 1000);
        // The height is measured first in a box far taller than needed, then the text is drawn in
        // exactly that height. The font must already be set on the painter, since boundingRect
        // measures with the current one. Text that wraps to three lines therefore moves y by three
        // lines.
        const QRectF used = p.boundingRect(box, int(align | Qt::TextWordWrap), s);
        p.drawText(QRectF(kPdfLeft, y, width, used.height()), int(align | Qt::TextWordWrap), s);
        y += used.height();
    }
    void rule() {
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
        p.drawLine(QPointF(kPdfLeft, y + 0.5), QPointF(kPdfLeft + width, y + 0.5));
        y += 1;
    }
    // Draws a label in an 80-point column and a wrapping value in the rest. The value is measured
    // and drawn first because its height sets the height of the row, and its font must be current
    // while measuring.
    void detail(const QString& label, const QString& value) {
        y += 3;
        const QFont lf = font(9, false), vf = font(10, true);
        p.setFont(vf);
        const QRectF valueBox(kPdfLeft + 80, y, width - 80, 1000);
        const QRectF used = p.boundingRect(valueBox, int(Qt::AlignLeft | Qt::TextWordWrap), value);
        p.setPen(Qt::black);
        p.drawText(QRectF(valueBox.left(), y, valueBox.width(), used.height()), int(Qt::AlignLeft | Qt::TextWordWrap), value);
        p.setFont(lf);
        p.setPen(QColor(0x61, 0x61, 0x61));
        // The label is set in a smaller font than the value, so it starts 1 point lower to sit
        // nearer the value's first line.
        p.drawText(QRectF(kPdfLeft, y + 1, 80, used.height()), int(Qt::AlignLeft), label);
        y += used.height() + 3;
    }
    void amount(const QString& label, const QString& value, bool bold) {
        y += 2;
        const QFont lf = bold ? font(11, true) : font(9, false);
        const QFont vf = bold ? font(13, true) : font(10, true);
        // Label and value share one rectangle, aligned left and right. Its height comes from the
        // taller font and both are centred vertically, so they stay level although their sizes
        // differ. Neither wraps, unlike the values in detail.
        const double h = std::max(QFontMetricsF(lf).height(), QFontMetricsF(vf).height());
        p.setFont(lf);
        p.setPen(bold ? QColor(Qt::black) : QColor(0x61, 0x61, 0x61));
        p.drawText(QRectF(kPdfLeft, y, width, h), int(Qt::AlignLeft | Qt::AlignVCenter), label);
        p.setFont(vf);
        p.setPen(Qt::black);
        p.drawText(QRectF(kPdfLeft, y, width, h), int(Qt::AlignRight | Qt::AlignVCenter), value);
        y += h + 2;
    }
};

}  // namespace

// Draws the receipt on one A5 page and returns the finished file in memory; nothing is written to
// disk here. The body flows down from the top through PdfPen, while the footer and the disclosure
// are placed from the bottom edge upwards.
QByteArray buildReceiptPdf(const QJsonObject& t, const QJsonObject& payload) {
    const Receipt r = receiptOf(t, payload);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: leaving it destroys the painter first and then the writer,
        // which completes the document. The buffer may be closed and its bytes returned only after
        // that.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageOrientation(QPageLayout::Portrait);
        // Without margins the painter's origin is the corner of the page, which is what the kPdf
        // constants assume; PdfPen adds the margins itself.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        // At 72 dots per inch one painter unit is one point, so the coordinates and the page
        // constants can be used as they are.
        writer.setResolution(72);
        writer.setTitle(receiptTitle(r, true));
        writer.setCreator(QStringLiteral("Movara Fit"));
        QPainter painter(&writer);
        PdfPen pen{painter};
        const QColor grey(0x61, 0x61, 0x61);
        pen.text(receiptTitle(r, true), pen.font(11, true, false, 2), QColor(0x75, 0x75, 0x75), Qt::AlignHCenter);
        pen.y += 14;
        if (!r.issuerName.isEmpty()) pen.text(r.issuerName, pen.font(18, true), Qt::black, Qt::AlignHCenter);
        if (!r.vatNumber.isEmpty()) {
            pen.y += 3;
            pen.text(QStringLiteral("P. IVA ") + r.vatNumber, pen.font(10, false), grey, Qt::AlignHCenter);
        }
        if (!r.address.isEmpty()) {
            pen.y += 2;
            pen.text(r.address, pen.font(10, false), grey, Qt::AlignHCenter);
        }
        pen.y += 20;
        pen.rule();
        pen.y += 16;
        const QString date = formatFullDate(r.createdAt);
        pen.detail(QStringLiteral("Data"), date.isEmpty() ? QString::fromUtf8("—") : date);
        if (!r.clientName.isEmpty()) pen.detail(QStringLiteral("Cliente"), r.clientName);
        pen.detail(QStringLiteral("Descrizione"), r.description);
        if (!r.category.isEmpty()) pen.detail(QStringLiteral("Categoria"), r.category);
        pen.detail(QStringLiteral("Metodo"), pdfMethodText(r));
        pen.y += 16;
        pen.rule();
        pen.y += 12;
        const QList<AmountLine> lines = amountLines(r, pdfEur);
        for (const AmountLine& line : lines) {
            if (line.total) pen.y += 4;
            pen.amount(line.label, line.value, line.total);
        }
        // The disclosure and the footer sit at the bottom of the page.
        const QFont footerFont = pen.font(7, false);
        QString footer = QStringLiteral("Generato da Movara Fit");
        if (!r.id.isEmpty()) footer += QString::fromUtf8("  ·  ID ") + r.id;
        const double footerHeight = QFontMetricsF(footerFont).height();
        // The footer's top edge is counted from the bottom of the page. With a font height of 8 it
        // lies at 595.28 - 28 - 8 = 559.28, wherever the body ended.
        double bottom = kPdfHeight - kPdfBottom - footerHeight;
        painter.setFont(footerFont);
        painter.setPen(QColor(0x9E, 0x9E, 0x9E));
        painter.drawText(QRectF(kPdfLeft, bottom, pen.width, footerHeight), int(Qt::AlignHCenter), footer);
        if (!r.disclosure.isEmpty()) {
            const QFont df = pen.font(8, false, true);
            painter.setFont(df);
            // The wrapping width leaves 8 points of padding on each side of the grey box, and
            // boxHeight adds the same above and below. The text drawn below has to use this same
            // width, or it would wrap differently from what was measured.
            const QRectF used = painter.boundingRect(QRectF(0, 0, pen.width - 16, 1000), int(Qt::TextWordWrap), r.disclosure);
            const double boxHeight = used.height() + 16;
            // The box normally ends 8 points above the footer: with the footer at 559 and a box 40
            // high, it starts at 511. If the body already reaches further down, the box starts 8
            // points below the body instead, so it does not cover the amounts.
            const double top = std::max(pen.y + 8, bottom - 8 - boxHeight);
            // The outline is switched off for the filled box. The pen must be set again before the
            // text, since text is drawn with the pen.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xF5, 0xF5, 0xF5));
            painter.drawRoundedRect(QRectF(kPdfLeft, top, pen.width, boxHeight), 4, 4);
            painter.setPen(grey);
            painter.drawText(QRectF(kPdfLeft + 8, top + 8, pen.width - 16, used.height()), int(Qt::TextWordWrap), r.disclosure);
        }
    }
    buffer.close();
    return bytes;
}

}  // namespace quorin

using namespace quorin;

namespace {

// Puts a label of fixed width beside any value widget, so that the values of all rows begin at the
// same place. The value is moved under the new row, which then owns it. Top alignment keeps the
// label by the first line when the value wraps.
QWidget* receiptDetailRow(const QString& label, QWidget* value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, px(2), 0, px(2));
    h->setSpacing(px(8));
    QLabel* l = record_kit::label(label, 12, 500, ClientColors::textSecondary(), false, row);
    l->setFixedWidth(px(96));
    h->addWidget(l, 0, Qt::AlignTop);
    value->setParent(row);
    h->addWidget(value, 1);
    return row;
}

QWidget* receiptRow(const QString& label, const QString& value, const QString& name, QWidget* parent) {
    QLabel* v = record_kit::label(value, 12.5, 600, ClientColors::textPrimary(), true, parent);
    v->setObjectName(name);
    v->setWordWrap(true);
    return receiptDetailRow(label, v, parent);
}

QWidget* receiptAmountRow(const QString& label, const QString& value, bool emphasised, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("receiptAmountRow"));
    // The plain texts are also kept as properties on the row, so they can be read from it without
    // looking into its labels.
    row->setProperty("amountLabel", label);
    row->setProperty("amountValue", value);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, px(2), 0, px(2));
    const double size = emphasised ? 15 : 12.5;
    const int weight = emphasised ? 800 : 500;
    h->addWidget(record_kit::label(label, size, weight, emphasised ? ClientColors::textPrimary() : ClientColors::textSecondary(), false, row));
    h->addStretch(1);
    h->addWidget(record_kit::label(value, size, emphasised ? 800 : 600, ClientColors::textPrimary(), false, row));
    return row;
}

}  // namespace

// Opens the receipt and finishes when the sheet is closed. The transaction is taken by value
// because the coroutine and the buttons use it long after the caller's own object may be gone.
QCoro::Task<void> QuorinDataSummary::_showReceiptSheet(QJsonObject t) {
    QPointer<QuorinDataSummary> self(this);
    // Without a loaded payload the receipt still opens, with no issuer or disclosure and with VAT
    // counted as included.
    const QJsonObject payload = m_payload.value_or(QJsonObject());
    const Receipt r = receiptOf(t, payload);
    // The builder holds its own copies of the receipt and the transaction, so a list reload while
    // the sheet is open does not change what it shows. The panel is held through a guarded
    // pointer, as it may be destroyed before a button is pressed.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [self, t, r](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("receiptSheet"));
        auto* outer = new QVBoxLayout(sheet);
        outer->setContentsMargins(0, px(8), 0, 0);
        outer->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        auto* scroll = new QScrollArea(sheet);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto* body = new QWidget(scroll);
        body->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(px(22), px(12), px(22), px(20));
        column->setSpacing(px(8));
        QLabel* title = record_kit::label(receiptTitle(r, false), 12, 700, ClientColors::textSecondary(), false, body);
        title->setObjectName(QStringLiteral("receiptTitle"));
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title);
        if (!r.issuerName.isEmpty()) {
            QLabel* issuer = record_kit::label(r.issuerName, 19, 800, ClientColors::textPrimary(), false, body);
            issuer->setObjectName(QStringLiteral("receiptIssuer"));
            issuer->setAlignment(Qt::AlignHCenter);
            issuer->setWordWrap(true);
            column->addWidget(issuer);
        }
        if (!r.vatNumber.isEmpty()) {
            QLabel* vat = record_kit::label(QStringLiteral("P. IVA ") + r.vatNumber, 11.5, 400, ClientColors::textSecondary(), true, body);
            vat->setAlignment(Qt::AlignHCenter);
            column->addWidget(vat);
        }
        if (!r.address.isEmpty()) {
            QLabel* address = record_kit::label(r.address, 11.5, 400, ClientColors::textSecondary(), false, body);
            address->setAlignment(Qt::AlignHCenter);
            address->setWordWrap(true);
            column->addWidget(address);
        }
        column->addSpacing(px(6));
        const QString date = formatFullDate(r.createdAt);
        column->addWidget(receiptRow(QStringLiteral("Data"), date.isEmpty() ? QString::fromUtf8("—") : date,
                                     QStringLiteral("receiptDate"), body));
        if (!r.clientName.isEmpty()) column->addWidget(receiptRow(QStringLiteral("Cliente"), r.clientName, QStringLiteral("receiptClient"), body));
        column->addWidget(receiptRow(QStringLiteral("Descrizione"), r.description, QStringLiteral("receiptDescription"), body));
        if (!r.category.isEmpty()) column->addWidget(receiptRow(QStringLiteral("Categoria"), r.category, QStringLiteral("receiptCategory"), body));
        auto* method = new QWidget(body);
        method->setObjectName(QStringLiteral("receiptMethod"));
        auto* mh = new QHBoxLayout(method);
        mh->setContentsMargins(0, 0, 0, 0);
        mh->setSpacing(px(6));
        const SourceChipInfo chip = sourceChipInfo(r.source, false);
        mh->addWidget(fiscal_receipt::statusPill({chip.label, chip.color}, method));
        const QString detail = sheetMethodDetail(r);
        if (!detail.isEmpty()) {
            QLabel* d = record_kit::label(detail, 12, 500, ClientColors::textSecondary(), false, method);
            d->setObjectName(QStringLiteral("receiptMethodDetail"));
            mh->addWidget(d);
        }
        mh->addStretch(1);
        column->addWidget(receiptDetailRow(QStringLiteral("Metodo"), method, body));
        column->addWidget(record_kit::divider(body));
        const QList<AmountLine> lines = amountLines(r, sheetEur);
        for (const AmountLine& line : lines) column->addWidget(receiptAmountRow(line.label, line.value, line.total, body));
        const QString number = textOf(t, QStringLiteral("fiscal_receipt_number"));
        // The fiscal block needs a receipt number. A status or date without a number shows
        // nothing.
        if (!number.trimmed().isEmpty())
            column->addWidget(new FiscalReceiptBlock(number, textOf(t, QStringLiteral("fiscal_receipt_date")),
                                                     textOf(t, QStringLiteral("fiscal_status")), textOf(t, QStringLiteral("ade_status")), body));
        if (!r.disclosure.isEmpty()) {
            QColor fill = ClientColors::inkA(0.05);
            auto* box = new TintedBox({.fill = fill, .border = Qt::transparent, .radius = 8}, body);
            box->setObjectName(QStringLiteral("receiptDisclosure"));
            auto* bh = new QVBoxLayout(box);
            bh->setContentsMargins(px(10), px(8), px(10), px(8));
            QLabel* d = record_kit::label(r.disclosure, 11, 400, ClientColors::textSecondary(), false, box);
            QFont f = d->font();
            f.setItalic(true);
            d->setFont(f);
            d->setWordWrap(true);
            bh->addWidget(d);
            column->addWidget(box);
        }
        column->addSpacing(px(6));
        // Each link action stays an empty function when its address is missing, and it is passed
        // on in that state.
        std::function<void()> openIssued, openStripe;
        if (!r.issuedPdfUrl.isEmpty())
            openIssued = [self, route, url = r.issuedPdfUrl] {
                // The sheet is dismissed before the link opens, so an error toast from
                // _openReceipt is not raised while this sheet is still the active one. The address
                // was copied into the action and does not depend on the sheet.
                route.dismiss();
                if (self) self->_openReceipt(url);
            };
        if (!r.receiptUrl.isEmpty())
            openStripe = [self, route, url = r.receiptUrl] {
                route.dismiss();
                if (self) self->_openReceipt(url);
            };
        // The download action leaves the sheet open, unlike the two links. It does nothing once
        // the panel is gone.
        auto* actions = new ReceiptActions(
            [self, t]() -> QCoro::Task<void> {
                if (self) co_await self->_downloadReceiptPdf(t);
            },
            openIssued, openStripe, body);
        column->addWidget(actions);
        column->addStretch(1);
        // The body gets its layout and rows before it is handed to the scroll area, as Qt requires
        // for the content to be sized properly.
        scroll->setWidget(body);
        ui::clearScrollArea(scroll);
        // A short receipt asks for just its own height and a long one for px(660) at most; the
        // rest is reached by scrolling. The size hint is right only now that every row has been
        // added.
        scroll->setMinimumHeight(std::min(body->sizeHint().height(), px(660)));
        outer->addWidget(scroll, 1);
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.useSafeArea = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    QCoro::Task<std::optional<bool>> showing = showAppBottomSheet<bool>(this, build, ClientColors::surface(), options);
    // Execution waits here until the sheet closes. Its result is not used and nothing after this
    // touches the panel, so no check of the pointer is needed.
    co_await std::move(showing);
}

QCoro::Task<void> QuorinDataSummary::_downloadReceiptPdf(QJsonObject t) {
    QPointer<QuorinDataSummary> self(this);
    const QJsonObject payload = m_payload.value_or(QJsonObject());
    const QByteArray bytes = buildReceiptPdf(t, payload);
    // An empty document is never saved. It ends as no path, just like a failed write, so both
    // cases show the same error toast.
    const std::optional<QString> path = bytes.isEmpty() ? std::nullopt : saveNewFileInDownloads(bytes, pdfFileName(t));
    if (!self) co_return;
    if (!path) {
        showAppToast(this, QStringLiteral("Errore PDF: ") + QStringLiteral("impossibile scrivere il file"), ToastOptions::errorIf(true));
        co_return;
    }
    showAppToast(this, QStringLiteral("PDF salvato: ") + *path);
}

// Blank or malformed addresses are ignored without a message. A toast appears only when a
// well-formed address could not be opened. Strict parsing rejects a bad address instead of
// repairing it.
void QuorinDataSummary::_openReceipt(const QString& url) {
    const QString text = url.trimmed();
    if (text.isEmpty()) return;
    if (!QUrl(text, QUrl::StrictMode).isValid()) return;
    if (!openWebLink(text)) showAppToast(this, QStringLiteral("Impossibile aprire la ricevuta"), ToastOptions::errorIf(true));
}

// Prints the fiscal receipt on the local printer. The payment id stays in m_printing for the whole
// run, and _reconfirmLocalReceipt checks the same set, so one payment cannot be printed twice at
// once or printed while it is being reconfirmed.
QCoro::Task<void> QuorinDataSummary::_printLocalReceipt(QString paymentId, QJsonObject t) {
    if (paymentId.isEmpty() || m_printing.contains(paymentId)) co_return;
    QPointer<QuorinDataSummary> self(this);
    m_printing.insert(paymentId);
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    std::optional<LocalPrintResult> result;
    // The outcome leaves the try block through failure, result and this flag. The messages are
    // shown afterwards, so every outcome passes the same pointer check and releases the id once.
    bool configured = true;
    try {
        QCoro::Task<QJsonObject> reading = owner->getFiscalProviderConfig();
        const QJsonObject config = co_await std::move(reading);
        const QJsonValue masked = config.value(QLatin1String("fiscal_provider_config_masked"));
        const QJsonObject m = masked.isObject() ? masked.toObject() : QJsonObject();
        const QString ip = textOf(m, QStringLiteral("printer_ip"));
        const QString model = textOf(m, QStringLiteral("printer_model"));
        // Both the address and the model are needed. If either is empty nothing is sent to the
        // printer, and the owner is told to complete the settings.
        if (ip.isEmpty() || model.isEmpty()) {
            configured = false;
        } else {
            // The service is a local of the coroutine, so it stays alive while the print is
            // awaited.
            LocalPrinterService printer(owner);
            QCoro::Task<LocalPrintResult> printing = printer.printAndConfirm({paymentId, t, ip, model});
            result = co_await std::move(printing);
        }
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // The panel may have been closed during the waits. Its members, m_printing included, must not
    // be touched before this check.
    if (!self) co_return;
    m_printing.remove(paymentId);
    if (failure) {
        showAppToast(this, QStringLiteral("Errore stampa scontrino: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    if (!configured) {
        showAppToast(this, QString::fromUtf8("Configura modello + IP della stampante in Impostazioni → POS prima di stampare."),
                     ToastOptions::notice());
        co_return;
    }
    // Printed, or printed already: the row stops offering a print at once, before the list is read again.
    if (result && (result->ok || result->state == LocalReceiptState::alreadyIssued)) _markIssued(paymentId, result->receiptNumber);
    else if (result) rebuild();  // an unclear print: the row now offers "Riconferma scontrino"
    // The row has already been marked in memory at this point; _load then replaces that with the
    // server's data.
    if (result && result->ok) {
        showAppToast(this, QStringLiteral("Scontrino stampato: N. ") + result->receiptNumber);
        _load();
        co_return;
    }
    if (result && result->state == LocalReceiptState::alreadyIssued) {
        showAppToast(this, result->error.value_or(QString()), ToastOptions::notice());
        _load();
        co_return;
    }
    // What is left are prints that failed or whose outcome is unclear. The list is not reloaded
    // for them.
    showAppToast(this, result ? localPrintFailureText(result->state, result->error) : QStringLiteral("Errore stampa: sconosciuto"),
                 ToastOptions::errorIf(true));
}

// Marks the payment as issued in the payload held in memory and redraws the list. Nothing is sent
// to the server. Without a payload there is nothing to mark and no redraw.
void QuorinDataSummary::_markIssued(const QString& paymentId, const QString& receiptNumber) {
    if (!m_payload) return;
    QJsonArray transfers = m_payload->value(QLatin1String("transfers")).toArray();
    for (qsizetype i = 0; i < transfers.size(); ++i) {
        QJsonObject row = transfers.at(i).toObject();
        if (textOf(row, QStringLiteral("id")) != paymentId) continue;
        row.insert(QStringLiteral("fiscal_status"), QStringLiteral("ok"));
        // An empty number leaves whatever number the row already had, as can happen when the
        // receipt was issued earlier.
        if (!receiptNumber.isEmpty()) row.insert(QStringLiteral("fiscal_receipt_number"), receiptNumber);
        // Qt's JSON getters return copies, so the changed row has to be put back into the array
        // and the array back into the payload, or the change would be lost.
        transfers.replace(i, row);
    }
    m_payload->insert(QStringLiteral("transfers"), transfers);
    rebuild();
}

// Settles a print whose outcome was unclear by asking in a sheet. The id stays in m_printing while
// the sheet is open, so a new print of the same payment is refused until it closes.
QCoro::Task<void> QuorinDataSummary::_reconfirmLocalReceipt(QString paymentId, QJsonObject t) {
    if (paymentId.isEmpty() || m_printing.contains(paymentId)) co_return;
    QPointer<QuorinDataSummary> self(this);
    m_printing.insert(paymentId);
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    // The printer for "Non stampato: ristampa"; the kept entry names the one that printed.
    const std::optional<UnconfirmedFiscalReceipts::Entry> kept = UnconfirmedFiscalReceipts().find(paymentId);
    LocalPrintRequest request{paymentId, t, kept ? kept->printerIp : QString(), kept ? kept->printerModel : QString()};
    // If either part is missing, both are read again from the settings. A kept address without a
    // model is thus replaced as a pair, and the address of one printer is not combined with the
    // model of another.
    if (request.printerIp.isEmpty() || request.printerModel.isEmpty()) {
        try {
            QCoro::Task<QJsonObject> reading = owner->getFiscalProviderConfig();
            const QJsonObject config = co_await std::move(reading);
            const QJsonObject m = config.value(QLatin1String("fiscal_provider_config_masked")).toObject();
            request.printerIp = textOf(m, QStringLiteral("printer_ip"));
            request.printerModel = textOf(m, QStringLiteral("printer_model"));
        } catch (...) {
            // Without a printer only the typed number can settle it.
        }
        // The check sits inside this branch because the settings request is the only wait so far;
        // with a complete kept entry the coroutine has not paused yet.
        if (!self) co_return;
    }
    // Ownership is shared with the sheet, which prints through this service, so it does not rest
    // on this coroutine alone.
    auto printer = std::make_shared<LocalPrinterService>(owner);
    QCoro::Task<std::optional<LocalPrintResult>> showing = showReceiptReconfirmSheet(this, printer, request);
    const std::optional<LocalPrintResult> result = co_await std::move(showing);
    if (!self) co_return;
    m_printing.remove(paymentId);
    if (result && result->ok) {
        _markIssued(paymentId, result->receiptNumber);
        showAppToast(this, QStringLiteral("Scontrino registrato: N. ") + result->receiptNumber);
        _load();
        co_return;
    }
    // Reached when the sheet was closed without an answer or the result was not ok. The row is
    // redrawn now that its id is released, and the receipt stays unmarked.
    rebuild();
}
