/*
 * Draws the signed waiver onto a PDF held in memory. build() sets up the writer and painter, then
 * hands the blocks in reading order to a WaiverFlow. The flow owns the vertical cursor m_y: a
 * drawing call starts at it and moves it down by the height used, so the order of the calls is the
 * order on paper. Page breaks come from ensure(), asked before a block is drawn, and from space()
 * when a gap runs past the bottom margin. The painter has to end before the bytes are returned.
 */
#include "widgets/client_record/waiver_pdf.h"

#include "config/app_border.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace waiver_pdf {

namespace {

// A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89. build() sets 72 dpi,
// so one painter unit is one point and these numbers can be used directly as coordinates.
constexpr double kPageW = 595.28;
constexpr double kPageH = 841.89;
constexpr double kMargin = 40;

// The style hint steers the substitution when the family is not installed: a fixed-pitch face for
// Courier, so digests keep even columns, and a sans-serif one for anything else.
QFont waiverFont(const char* family, double size, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family));
    f.setStyleHint(QLatin1String(family) == QLatin1String("Courier") ? QFont::TypeWriter : QFont::Helvetica);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The top-to-bottom flow of the document over its pages (units are points).
class WaiverFlow {
public:
    WaiverFlow(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_p(painter) {}

    double width() const { return kPageW - 2 * kMargin; }
    // A gap that crosses the bottom margin is not carried over. With the bottom at 801.89, a
    // cursor at 790 plus 20 gives 810, so the next block starts at 40 on a new page.
    void space(double h) {
        m_y += h;
        if (m_y > bottom()) newPage();
    }
    // Called before drawing, with the full height of what must stay together. The second condition
    // avoids a blank page: at the top margin a new page would give no more room, so the block is
    // drawn where it stands.
    void ensure(double h) {
        if (m_y + h > bottom() && m_y > kMargin) newPage();
    }
    // Wrapped text; every line moves to a new page when it does not fit.
    void text(const QString& text, const QFont& font, const QColor& color, double extraLineSpacing = 0) {
        m_p.setFont(font);
        m_p.setPen(color);
        // Measured against the writer and not the screen, so that heights come out in the same 72
        // dpi units as the cursor.
        const QFontMetricsF fm(font, &m_writer);
        for (const QString& para : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(para, font, &m_writer);
            layout.beginLayout();
            // The layout serves only to find the line breaks. The lines are kept as start and
            // length and drawn one by one below, which lets a page break fall between two lines of
            // a paragraph.
            QList<QPair<int, int>> lines;
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(width());
                lines.append({line.textStart(), line.textLength()});
            }
            layout.endLayout();
            // A paragraph without lines still takes one line height, so blank lines in the waiver
            // text keep their gap.
            if (lines.isEmpty()) lines.append({0, 0});
            for (const auto& [start, length] : lines) {
                const double h = fm.height() + extraLineSpacing;
                ensure(h);
                // drawText() at a point expects the baseline, hence the ascent added to the top of
                // the line. Trimming drops the blank that wrapping leaves at the end of a line,
                // and any indentation with it.
                m_p.drawText(QPointF(kMargin, m_y + fm.ascent()), para.mid(start, length).trimmed());
                m_y += h;
            }
        }
    }
    double lastTextBottom() const { return m_y; }
    // Does not ask for room itself, so the caller must know there is some; build() uses it just
    // below the heading on the first page.
    void rule(double thickness = 1) {
        m_p.fillRect(QRectF(kMargin, m_y, width(), thickness), Qt::black);
        m_y += thickness;
    }
    // A band of h points with a rule across its middle.
    void divider(double h = 16) {
        ensure(h);
        m_p.fillRect(QRectF(kMargin, m_y + h / 2 - 0.5, width(), 1), Qt::black);
        m_y += h;
    }
    // Expects a non-null image, which build() checks. The box is 100 high with 8 of padding,
    // leaving 84 for the image, and its width follows the image: 600 x 200 is scaled by 0.42 to
    // 252 x 84, in a box 268 wide.
    void signature(const QImage& image) {
        const double inner = 8;
        QSizeF fit = QSizeF(image.size()).scaled(QSizeF(width() - 2 * inner, 84), Qt::KeepAspectRatio);
        const double boxW = fit.width() + 2 * inner;
        ensure(100);
        const QRectF box(kMargin, m_y, boxW, 100);
        m_p.setPen(QPen(QColor(0xFFBDBDBD), AppBorder::width()));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(box);
        m_p.drawImage(QRectF(box.left() + inner, box.top() + (100 - fit.height()) / 2, fit.width(), fit.height()), image);
        m_y += 100;
    }
    // The text is measured with the width and wrap flag later used to draw it, so the box fits its
    // lines. 10000 is just a height no text here reaches. The box is kept whole, so unlike text()
    // this is meant for short notices.
    void boxedText(const QString& text, const QFont& font, const QColor& ink, const QColor& fill, const QColor& border) {
        const double inner = 8;
        const QFontMetricsF fm(font, &m_writer);
        const QRectF bound = fm.boundingRect(QRectF(0, 0, width() - 2 * inner, 10000), Qt::TextWordWrap, text);
        const double h = bound.height() + 2 * inner;
        ensure(h);
        const QRectF box(kMargin, m_y, width(), h);
        m_p.setPen(QPen(border, AppBorder::width()));
        m_p.setBrush(fill);
        m_p.drawRect(box);
        m_p.setFont(font);
        m_p.setPen(ink);
        m_p.drawText(box.adjusted(inner, inner, -inner, -inner), Qt::TextWordWrap, text);
        m_y += h;
    }

private:
    double bottom() const { return kPageH - kMargin; }
    void newPage() {
        m_writer.newPage();
        m_y = kMargin;
    }
    QPdfWriter& m_writer;
    QPainter& m_p;
    double m_y = kMargin;
};

}  // namespace

// Works on a copy, so the caller's name stays as it is: "A/B C" gives "liberatoria_A_B_C.pdf", and
// an empty name "liberatoria_.pdf".
QString fileName(const QString& name) {
    QString n = name;
    for (QChar& c : n)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('\\')) c = QLatin1Char('_');
    return QStringLiteral("liberatoria_") + n + QStringLiteral(".pdf");
}

QByteArray build(const Content& c) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Page size, margins and resolution are set before the painter starts, because the first
        // page is laid out when painting begins.
        writer.setPageSize(QPageSize(QSizeF(kPageW, kPageH), QPageSize::Point, QStringLiteral("A4"), QPageSize::ExactMatch));
        writer.setPageOrientation(QPageLayout::Portrait);
        // The writer's own margins are zero so that coordinates count from the paper's edge; the
        // 40 points come from WaiverFlow alone.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setResolution(72);
        writer.setTitle(QStringLiteral("Liberatoria firmata"));
        QPainter p(&writer);
        p.setRenderHint(QPainter::Antialiasing);
        WaiverFlow flow(writer, p);
        flow.text(QStringLiteral("Liberatoria firmata"), waiverFont("Helvetica", 22, true), Qt::black);
        flow.space(2.83);
        flow.rule();
        flow.space(14.17);
        flow.space(8);
        flow.text(QStringLiteral("Cliente: ") + c.name, waiverFont("Helvetica", 12), Qt::black);
        if (!c.email.isEmpty()) flow.text(QStringLiteral("Email: ") + c.email, waiverFont("Helvetica", 12), Qt::black);
        if (!c.signedAt.isEmpty()) flow.text(QStringLiteral("Firmata il: ") + c.signedAt, waiverFont("Helvetica", 12), Qt::black);
        flow.space(20);
        flow.divider();
        flow.space(12);
        // The 4 extra points per line open up the long text; they count in the height given to
        // ensure() too.
        flow.text(c.text, waiverFont("Helvetica", 11), Qt::black, 4);
        flow.space(32);
        flow.text(QStringLiteral("Firma del cliente:"), waiverFont("Helvetica", 11, true), Qt::black);
        flow.space(8);
        if (!c.firstSignature.isNull()) flow.signature(c.firstSignature);
        else flow.text(QStringLiteral("(firma non disponibile)"), waiverFont("Helvetica", 10, false, true), QColor(0xFF616161));
        flow.space(16);
        if (!c.firstDigest.isEmpty()) {
            flow.text(QString::fromUtf8("Hash di integrità firma 1 (SHA-256, calcolato alla firma):"), waiverFont("Helvetica", 9, true),
                      QColor(0xFF616161));
            flow.space(2);
            flow.text(c.firstDigest, waiverFont("Courier", 8), QColor(0xFF757575));
        }
        if (c.secondSignature.isNull()) {
            flow.space(16);
            flow.boxedText(QStringLiteral("ATTENZIONE: questo modulo non riporta la seconda firma per l'approvazione specifica delle clausole "
                                          "vessatorie (artt. 1341/1342 c.c.). Le clausole limitative del modulo non sono opponibili al "
                                          "cliente."),
                           waiverFont("Helvetica", 9, true), QColor(0xFFFF6F00), QColor(0xFFFFF8E1), QColor(0xFFFFCA28));
        } else {
            flow.space(24);
            flow.divider();
            flow.space(12);
            flow.text(QString::fromUtf8("Firma del cliente · approvazione clausole vessatorie (artt. 1341/1342 c.c.):"),
                      waiverFont("Helvetica", 11, true), Qt::black);
            if (!c.signedAtSecond.isEmpty()) {
                flow.space(4);
                flow.text(QStringLiteral("Firmata il: ") + c.signedAtSecond, waiverFont("Helvetica", 10), Qt::black);
            }
            flow.space(8);
            // The branch has already established that this image is not null, as signature()
            // needs.
            flow.signature(c.secondSignature);
            if (!c.secondDigest.isEmpty()) {
                flow.space(8);
                flow.text(QString::fromUtf8("Hash di integrità firma 2 (SHA-256, calcolato alla firma):"), waiverFont("Helvetica", 9, true),
                          QColor(0xFF616161));
                flow.space(2);
                flow.text(c.secondDigest, waiverFont("Courier", 8), QColor(0xFF757575));
            }
        }
        // Ending the painter makes the writer put the closing parts of the PDF into the buffer;
        // bytes read before this would be an incomplete document.
        p.end();
    }
    return bytes;
}

}  // namespace waiver_pdf
