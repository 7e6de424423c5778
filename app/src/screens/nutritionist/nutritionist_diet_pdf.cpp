/*
 * Draws a weekly diet as an A4 PDF in memory, one page per day, and stores it in the Downloads
 * folder as a separate step. The asynchronous entry packs plain values into a closure, which runs
 * on a worker and calls the synchronous builder. On each page a DietPage carries the position y
 * downwards, and every piece drawn moves it on by its own height. A day never continues on a
 * second page: content that would reach the footer ends the whole document with a DietPdfError.
 * Callers save only bytes that came back without an exception.
 */
#include "screens/nutritionist/nutritionist_diet_pdf.h"

#include "core/ordered_worker.h"
#include "widgets/file_save_kit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>

namespace nutri_pdf {

namespace {

// In points, like every length here, because the writer is set to 72 units per inch. An A4 page
// keeps 595.28 - 64 = 531.28 for its content.
constexpr double kPdfMargin = 32;
const QColor kPdfAccent(0xFF, 0x8C, 0x00);
const QColor kPdfDark(0x33, 0x33, 0x33);
const QColor kPdfGrey(0x75, 0x75, 0x75);
const QColor kPdfLine(0xE0, 0xE0, 0xE0);
const QColor kPdfHeaderFill(0xF5, 0xF5, 0xF5);

QFont pdfFont(double size, bool bold) {
    QFont f(QStringLiteral("Helvetica"));
    // Where Helvetica is not installed, this steers the replacement to another sans serif font.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// One page's flow: y runs down from the top margin; nothing may pass the bottom.
class DietPage {
public:
    DietPage(QPainter& painter, QPaintDevice* device, QSizeF size) : m_p(painter), m_device(device), m_size(size) {}
    double left() const { return kPdfMargin; }
    double width() const { return m_size.width() - 2 * kPdfMargin; }
    double bottom() const { return m_size.height() - kPdfMargin; }
    // Measured for the PDF writer and not for the screen, whose resolution would give other
    // heights than those drawn.
    QFontMetricsF metrics(const QFont& f) const { return QFontMetricsF(f, m_device); }
    // Height of the text once wrapped to width w. The huge rectangle leaves the height open, so
    // long text is measured in full.
    double textHeight(const QFont& f, const QString& text, double w) const {
        return metrics(f).boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text).height();
    }
    // Draws at y and moves y below the text. It does not check the bottom of the page;
    // buildDietPdf does that after each meal.
    void text(double x, double w, const QFont& f, const QColor& c, const QString& t, int flags = Qt::AlignLeft | Qt::TextWordWrap) {
        const double h = textHeight(f, t, w);
        m_p.setFont(f);
        m_p.setPen(c);
        m_p.drawText(QRectF(x, y, w, h), flags, t);
        y += h;
    }
    // Takes 16 points and draws in their middle: from y = 100 the line lies at 108 and y becomes
    // 116. The footer's height in buildDietPdf counts on that 16.
    void rule(double thickness, const QColor& c) {
        m_p.setPen(QPen(c, thickness));
        m_p.drawLine(QPointF(left(), y + 8), QPointF(left() + width(), y + 8));
        y += 16;
    }

    QPainter& m_p;
    QPaintDevice* m_device;
    QSizeF m_size;
    double y = kPdfMargin;
};

// The day name is added by the caller.
class PageOverflow : public std::exception {};

// Draws a heading row and one row per food, starting at page.y and leaving it under the last row.
// Throws PageOverflow at the first row that would pass bottom.
void drawTable(DietPage& page, const QList<nutri_plan::AssignedFood>& foods, double bottom) {
    const double shares[] = {3.5, 1.2, 1, 1, 1, 1};
    // The sum of the shares above, to be changed along with them. On 531.28 points the name column
    // gets about 213.7, the amount 73.3 and the other four 61.1 each.
    const double sum = 8.7;
    QList<double> widths;
    for (double s : shares) widths.append(page.width() * s / sum);
    const QFont head = pdfFont(9, true), body = pdfFont(9.5, false);
    QList<QStringList> rows{{QStringLiteral("Alimento"), QStringLiteral("Qtà"), QStringLiteral("kcal"), QStringLiteral("P"),
                             QStringLiteral("C"), QStringLiteral("F")}};
    for (const nutri_plan::AssignedFood& a : foods)
        rows.append({a.food ? a.food->name : QString(), a.amountLabel(), nutri_plan::fmtNum(a.actualKcal()),
                     nutri_plan::fmtNum(a.actualProtein()), nutri_plan::fmtNum(a.actualCarbs()), nutri_plan::fmtNum(a.actualFat())});
    for (int r = 0; r < rows.size(); ++r) {
        const QFont& f = r == 0 ? head : body;
        double h = 0;
        // The tallest cell sets the row's height. The 8 is 4 points of padding on each side; the
        // width measured here must equal the one used for drawing below, or the text would wrap
        // differently and not fit.
        for (int c = 0; c < 6; ++c) h = std::max(h, page.textHeight(f, rows[r][c], widths[c] - 8) + 8);
        if (page.y + h > bottom) throw PageOverflow();
        double x = page.left();
        // Filled before the cells, so that borders and text lie on top of the grey.
        if (r == 0) page.m_p.fillRect(QRectF(x, page.y, page.width(), h), kPdfHeaderFill);
        for (int c = 0; c < 6; ++c) {
            page.m_p.setPen(QPen(kPdfLine, 0.4));
            // The day's band leaves the painter with an orange brush, which would otherwise fill
            // each cell.
            page.m_p.setBrush(Qt::NoBrush);
            page.m_p.drawRect(QRectF(x, page.y, widths[c], h));
            page.m_p.setFont(f);
            page.m_p.setPen(kPdfDark);
            page.m_p.drawText(QRectF(x + 4, page.y + 4, widths[c] - 8, h - 8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rows[r][c]);
            x += widths[c];
        }
        page.y += h;
    }
}

}  // namespace

// Keeps ASCII letters, digits, "_" and "-" and turns each other character into "_", so slashes and
// dots cannot alter the path: "Anna B." becomes "Anna_B_". Different names may come out alike;
// saving picks a free name anyway.
QString dietPdfFileName(const QString& clientName, const QDate& date) {
    QString safe;
    safe.reserve(clientName.size());
    for (const QChar ch : clientName) {
        const char16_t u = ch.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        safe.append(keep ? ch : QLatin1Char('_'));
    }
    return QStringLiteral("dieta_") + safe + QLatin1Char('_') + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf");
}

QByteArray buildDietPdf(const QString& clientName, const std::function<int(int)>& mealsForDay, const nutri_plan::WeeklyPlan& plan,
                        const QDateTime& generatedAt) {
    QByteArray bytes;
    // The bytes and the buffer are declared before the writer and the painter, so they are
    // destroyed after them and outlast any last write.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSizeF a4(595.28, 841.89);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Movara Fit"));
    writer.setTitle(QStringLiteral("Dieta settimanale"));
    writer.setResolution(72);
    // No margins here, because DietPage keeps its own; the page size is the one given to DietPage.
    writer.setPageLayout(QPageLayout(QPageSize(a4, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) throw DietPdfError("il PDF non si apre");
    painter.setRenderHint(QPainter::Antialiasing);
    const QString footer = QStringLiteral("Generato il ") + generatedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                           QStringLiteral(" — Movara Fit");
    const QFont footerFont = pdfFont(8, false);
    try {
        for (int day = 0; day < 7; ++day) {
            // The writer opens with its first page ready, so only the following days ask for a new
            // one.
            if (day > 0) writer.newPage();
            DietPage page(painter, &writer, a4);
            const nutri_plan::DayPlan dayPlan = plan.value(day);
            // Only the first page carries the title and the client's name, which leaves Monday
            // less room for meals.
            if (day == 0) {
                page.text(page.left(), page.width(), pdfFont(22, true), kPdfAccent, QStringLiteral("Dieta settimanale"));
                page.y += 2;
                page.text(page.left(), page.width(), pdfFont(12, false), kPdfDark,
                          QStringLiteral("Cliente: ") + (clientName.isEmpty() ? QStringLiteral("Cliente") : clientName));
                page.rule(1.2, kPdfAccent);
                page.y += 8;
            }
            const nutri_plan::DayTotals t = nutri_plan::totalsOf(dayPlan);
            const QString totals = QStringLiteral("%1 kcal · P %2 · C %3 · F %4")
                                       .arg(std::llround(t.kcal))
                                       .arg(std::llround(t.protein))
                                       .arg(std::llround(t.carbs))
                                       .arg(std::llround(t.fat));
            const QFont dayFont = pdfFont(16, true), totalsFont = pdfFont(11, true);
            // The taller of the two fonts plus 8 points above and below, matching the insets of
            // the texts drawn in the band.
            const double bandH = std::max(page.metrics(dayFont).height(), page.metrics(totalsFont).height()) + 16;
            const QRectF band(page.left(), page.y, page.width(), bandH);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kPdfAccent);
            painter.drawRoundedRect(band, 6, 6);
            painter.setFont(dayFont);
            painter.setPen(Qt::white);
            painter.drawText(band.adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignVCenter, nutri_plan::dayName(day));
            painter.setFont(totalsFont);
            painter.drawText(band.adjusted(12, 8, -12, -8), Qt::AlignRight | Qt::AlignVCenter, totals);
            page.y += bandH + 10;
            const double footerH = 16 + page.metrics(footerFont).height();
            // The rule's 16 points and one footer line end exactly at the bottom margin. Meals
            // have to stay above this height.
            const double contentBottom = page.bottom() - footerH;
            // Without a callback every day gets five meals.
            for (const nutri_plan::MealSlot& slot : nutri_plan::mealSlots(mealsForDay ? mealsForDay(day) : 5)) {
                page.text(page.left(), page.width(), pdfFont(12, true), kPdfAccent, slot.label);
                page.y += 3;
                const QList<nutri_plan::AssignedFood> foods = dayPlan.entries(slot.key);
                if (foods.isEmpty()) page.text(page.left(), page.width(), pdfFont(10, false), kPdfGrey, QStringLiteral("—"));
                else {
                    try {
                        drawTable(page, foods, contentBottom);
                    } catch (const PageOverflow&) {
                        throw DietPdfError(QString(nutri_plan::dayName(day) + QStringLiteral(" non sta in una pagina")).toStdString());
                    }
                }
                page.y += 8;
                // Catches what drawTable does not check: meal headings and the dash of an empty
                // meal. The 8 points of spacing after the meal count as well.
                if (page.y > contentBottom)
                    throw DietPdfError(QString(nutri_plan::dayName(day) + QStringLiteral(" non sta in una pagina")).toStdString());
            }
            // Jumps down past the unused space, so the footer sits at the same height on each
            // page.
            page.y = contentBottom;
            page.rule(1, kPdfLine);
            page.text(page.left(), page.width(), footerFont, kPdfGrey, footer);
        }
    } catch (const DietPdfError&) {
        painter.end();
        throw;
    }
    // Ending the painter completes the PDF, so the bytes are whole only after this.
    if (!painter.end()) throw DietPdfError("il PDF non si chiude");
    return bytes;
}

namespace {

// Returns a reference, so the setter below can replace the stored hook through it.
std::function<void()>& dietPdfDrawHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void setDrawHookForTesting(std::function<void()> hook) { dietPdfDrawHook() = std::move(hook); }

QCoro::Task<QByteArray> buildDietPdfOffUiThread(QString clientName, QList<int> mealsPerDay, nutri_plan::WeeklyPlan plan,
                                                QDateTime generatedAt) {
    // The hook is copied here, on the caller's side, so the worker never reads the shared one and
    // a later change does not reach a drawing already queued. The closure owns all its values; the
    // inner lambda may refer to mealsPerDay because buildDietPdf finishes before the closure
    // returns.
    std::function<QByteArray()> draw = [hook = dietPdfDrawHook(), clientName = std::move(clientName),
                                        mealsPerDay = std::move(mealsPerDay), plan = std::move(plan), generatedAt] {
        if (hook) hook();
        return buildDietPdf(clientName, [&mealsPerDay](int day) { return mealsPerDay.value(day); }, plan, generatedAt);
    };
    QByteArray bytes = co_await core::inOrderOffThread(std::move(draw));
    co_return bytes;
}

// Returns the path really written, whose name can differ from fileName. If no file could be
// written it throws, naming the file and the folder.
QString savePdfToDownloads(const QByteArray& bytes, const QString& fileName) {
    // A free name ("dieta (1).pdf" beside "dieta.pdf"): a file of the same name already there is never written over.
    const std::optional<QString> path = saveNewFileInDownloads(bytes, fileName);
    if (!path) throw DietPdfError(QString(QStringLiteral("impossibile scrivere ") + fileName + QStringLiteral(" in ") + downloadsFolder()).toStdString());
    return *path;
}

}  // namespace nutri_pdf
