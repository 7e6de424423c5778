/*
 * Turns fiscal and AdE status strings into a text and a colour, and builds the pills and the green
 * receipt box from them. The look functions are plain mappings without widgets; statusPill draws
 * what they return and hides itself when the text is empty. AdeStatusPill wraps such a pill, and
 * FiscalReceiptBlock places one in its heading row when there is an AdE status. Everything is
 * built once in the constructors, so a changed receipt needs a new widget.
 */
#include "widgets/receipts/fiscal_receipt_block.h"

#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "icons/app_glyph.h"
#include "utils/calendar_names.h"

namespace fiscal_receipt {

namespace {

const QColor kFiscalGreen(0x22, 0xC5, 0x5E);
const QColor kFiscalAmber(0xB4, 0x53, 0x09);
const QColor kFiscalRed(0xDC, 0x26, 0x26);
const QColor kFiscalBlue(0x25, 0x63, 0xEB);
const QColor kFiscalGrey(0x75, 0x75, 0x75);

// Works on its own copy of the colour, so the shared constants keep their full opacity.
QColor fiscalTint(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

}  // namespace

PillLook adeStatusLook(const QString& status) {
    if (status == QLatin1String("submitted")) return {QStringLiteral("AdE OK"), kFiscalGreen};
    if (status == QLatin1String("queued")) return {QStringLiteral("AdE IN CODA"), kFiscalAmber};
    if (status == QLatin1String("failed")) return {QStringLiteral("AdE ERRORE"), kFiscalRed};
    // An empty status ends here too and gives an empty text, which statusPill hides.
    return {status.toUpper(), kFiscalGrey};
}

PillLook fiscalChipLook(const QString& status, const QString& number) {
    // With number "0012-0034" the chip reads "SC. 0012-0034". The number is used as given, without
    // trimming, so one made of blanks still counts as a number.
    if (status == QLatin1String("ok"))
        return {number.isEmpty() ? QStringLiteral("SCONTRINO OK") : QStringLiteral("SC. ") + number, kFiscalGreen};
    if (status == QLatin1String("failed")) return {QStringLiteral("SC. MANCANTE"), kFiscalRed};
    if (status == QLatin1String("voided")) return {QStringLiteral("SC. ANNULLATO"), kFiscalGrey};
    if (status == QLatin1String("pending")) return {QStringLiteral("SC. IN CODA"), kFiscalAmber};
    if (status == QLatin1String("pending_local")) return {QStringLiteral("DA STAMPARE"), kFiscalBlue};
    return {};
}

// Example: "2026-03-05T09:07:00+01:00" has an offset and is shown as 08:07, its UTC time; the same
// text without "+01:00" is shown as 09:07.
QString formatFiscalDate(const QString& text) {
    const QString t = text.trimmed();
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
    // Hands back the caller's text with its outer blanks, not the trimmed copy.
    if (!at.isValid()) return text;
    // A zone in the text: its UTC time; none: the time as written.
    static const QRegularExpression zoned(QStringLiteral("(Z|[+-]\\d{2}(:?\\d{2})?)$"));
    // The zone is looked for from the "T" onwards only. In a bare date such as "2026-03-05" the
    // ending "-05" would otherwise match the pattern as an offset and the day could shift in the
    // change to UTC.
    const bool hasZone = t.contains(QLatin1Char('T')) && zoned.match(t.mid(t.indexOf(QLatin1Char('T')))).hasMatch();
    const QDateTime shown = hasZone ? at.toUTC() : at;
    const QDate d = shown.date();
    return QStringLiteral("%1 %2 %3 alle %4")
        .arg(d.day())
        .arg(calendar_names::month(d.month(), false, calendar_names::Form::abbreviated))
        .arg(d.year())
        .arg(shown.time().toString(QStringLiteral("HH:mm")));
}

QString issuedLine(const QString& date) { return QStringLiteral("Emesso il ") + formatFiscalDate(date); }

QWidget* statusPill(const PillLook& look, QWidget* parent) {
    // The 0.12 is repeated in the badgeInk call below, which works out the ink for this very tint;
    // change both together.
    auto* box = new TintedBox({.fill = fiscalTint(look.color, 0.12), .border = Qt::transparent, .radius = 4}, parent);
    box->setObjectName(QStringLiteral("fiscalPill"));
    // Keeps the text readable from the box itself, without looking for the label inside it.
    box->setProperty("pillText", look.text);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(px(6), px(2), px(6), px(2));
    // The tone as it reads on its own tint (the yellows darkened in the light look).
    QLabel* text = record_kit::label(look.text, 9, 700, text_inks::badgeInk(look.color, 0.12), false, box);
    QFont f = text->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    text->setFont(f);
    h->addWidget(text);
    // Fixed in both directions so that a layout with spare room does not stretch the pill beyond
    // its text.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setVisible(!look.text.isEmpty());
    return box;
}

}  // namespace fiscal_receipt

// An empty status hides the pill inside but not this wrapper, which still takes its place in a
// layout. FiscalReceiptBlock therefore tests the status before it creates one.
AdeStatusPill::AdeStatusPill(const QString& status, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adeStatusPill"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(fiscal_receipt::statusPill(fiscal_receipt::adeStatusLook(status), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

FiscalReceiptBlock::FiscalReceiptBlock(const QString& number, const QString& date, const QString& fiscalStatus,
                                       const QString& adeStatus, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fiscalReceiptBlock"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const QString trimmed = number.trimmed();
    // Returns before any child is made. Showing the widget later would give an empty area, not a
    // receipt, and looking up its named labels finds nothing.
    if (trimmed.isEmpty()) {
        setVisible(false);
        return;
    }
    // The same components as kFiscalGreen, written out again here; a new tone has to go into both
    // for the box to match the "AdE OK" pill.
    const QColor green(0x22, 0xC5, 0x5E);
    auto* box = new TintedBox({.fill = fiscal_receipt::fiscalTint(green, 0.06), .border = fiscal_receipt::fiscalTint(green, 0.20),
                               .borderWidth = 1, .radius = 8},
                              this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(12), px(12), px(12), px(12));
    column->setSpacing(0);
    auto* head = new QHBoxLayout();
    head->setSpacing(px(6));
    const QColor headInk = fiscal_receipt::fiscalTint(green, 0.90);
    head->addWidget(new AppGlyphIcon(AppIcons::receiptText, 14, headInk, box));
    QLabel* heading = record_kit::label(QStringLiteral("SCONTRINO FISCALE"), 10, 800, headInk, false, box);
    heading->setObjectName(QStringLiteral("fiscalReceiptHeading"));
    QFont hf = heading->font();
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    heading->setFont(hf);
    head->addWidget(heading);
    // Takes the free width, which pushes the AdE pill to the far end of the row.
    head->addStretch(1);
    if (!adeStatus.isEmpty()) head->addWidget(new AdeStatusPill(adeStatus, box));
    column->addLayout(head);
    column->addSpacing(px(6));
    QLabel* n = record_kit::label(QStringLiteral("N. ") + trimmed, 15, 800, ClientColors::textPrimary(), true, box);
    n->setObjectName(QStringLiteral("fiscalReceiptNumber"));
    QFont nf = n->font();
    nf.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    n->setFont(nf);
    column->addWidget(n);
    if (!date.isEmpty()) {
        column->addSpacing(px(2));
        QLabel* d = record_kit::label(fiscal_receipt::issuedLine(date), 11, 400, ClientColors::textSecondary(), false, box);
        d->setObjectName(QStringLiteral("fiscalReceiptDate"));
        column->addWidget(d);
    }
    // "voided" is the one fiscal status that changes the block. The number and date stay above the
    // added line, and the box stays green.
    if (fiscalStatus == QLatin1String("voided")) {
        column->addSpacing(px(4));
        QLabel* v = record_kit::label(QStringLiteral("ANNULLATO"), 10, 700, ClientColors::textTertiary(), false, box);
        v->setObjectName(QStringLiteral("fiscalReceiptVoided"));
        QFont vf = v->font();
        vf.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        v->setFont(vf);
        column->addWidget(v);
    }
}
