/*
 * Offers two date formats as clickable rows and writes the chosen one to the shared preference. A
 * row keeps no selected flag: it compares its own format with DateFormatPref::current() when it
 * paints and when it is clicked. A click only writes the preference; the picker listens to the
 * preference's notifier and repaints both rows, so neither row needs to know the other. Changes of
 * accent, language and UI scale end in the same refresh().
 */
#include "widgets/account/date_format_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "utils/date_format_pref.h"
#include "widgets/account/display_picker_parts.h"
#include "widgets/app_toast.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantMap>
#include <algorithm>

namespace {

constexpr int dateRowPadH = 14;
constexpr int dateRowPadV = 12;
constexpr int dateRowRadius = 12;
constexpr int dateRadioSize = 18;
constexpr int dateRadioGap = 10;
constexpr double dateLabelSize = 13;
constexpr double dateExampleSize = 11;

QColor dateSoftGrey() { return ClientColors::softInk(QColor::fromRgba(0xFF9E9E9E)); }

// One format: radio mark, the pattern and an example date.
class DateFormatRow : public QWidget {
public:
    // prefs is kept by reference, so it must outlive the row.
    DateFormatRow(DateDisplayFormat format, QString label, QString example, core::Prefs& prefs, QWidget* parent)
        : QWidget(parent), m_format(format), m_label(std::move(label)), m_example(std::move(example)), m_prefs(prefs) {
        setObjectName(QStringLiteral("dateFormatRow_") + format.name());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool isCurrent() const { return DateFormatPref::current() == m_format; }
    QString exampleText() const { return AppLang::tArgs(QStringLiteral("Esempio: {p}"), {{QStringLiteral("p"), m_example}}); }

    QSize sizeHint() const override {
        const QFontMetrics label(pickerparts::scaledFont(font(), dateLabelSize, 700));
        const QFontMetrics example(pickerparts::scaledFont(font(), dateExampleSize, 400));
        const int text = std::max(label.horizontalAdvance(m_label), example.horizontalAdvance(exampleText()));
        const int content = std::max(px(dateRadioSize), label.height() + example.height());
        return QSize(px(dateRowPadH) * 2 + px(dateRadioSize) + px(dateRadioGap) + text, px(dateRowPadV) * 2 + content);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt delivers the release to the pressed widget even when the pointer has left it, so
        // dragging off the row before letting go cancels the choice.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        // Clicking the checked row writes nothing, so it cannot raise the error toast either.
        if (isCurrent()) return;
        if (!DateFormatPref::set(m_format, m_prefs))
            showAppToast(this, AppLang::t(QStringLiteral("Scelta non salvata: il file delle impostazioni non accetta modifiche")),
                         ToastOptions::errorIf(true));
    }

    void paintEvent(QPaintEvent*) override {
        const bool current = isCurrent();
        const QColor accent = AppColors::primary();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pickerparts::paintOptionBox(p, rect(), current, dateRowRadius);

        // Radio mark: a ring, with a dot when checked.
        const double d = pxF(dateRadioSize);
        const QRectF mark(pxF(dateRowPadH), (height() - d) / 2, d, d);
        const double ring = pxF(2);
        const QColor markColor = current ? accent : dateSoftGrey();
        p.setPen(QPen(markColor, ring));
        p.setBrush(Qt::NoBrush);
        // The pen straddles its path, so half the ring is added to the 1 px inset. At scale 1 the
        // 18 px mark gives a path 14 px across and a ring from 12 to 16 px; the dot below, radius
        // 4.5, leaves 1.5 px free inside it.
        p.drawEllipse(mark.adjusted(pxF(1) + ring / 2, pxF(1) + ring / 2, -pxF(1) - ring / 2, -pxF(1) - ring / 2));
        if (current) {
            const double dot = pxF(4.5);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(mark.center(), dot, dot);
        }

        const QFont labelFont = pickerparts::scaledFont(font(), dateLabelSize, 700);
        const QFont exampleFont = pickerparts::scaledFont(font(), dateExampleSize, 400);
        const QFontMetrics lm(labelFont), em(exampleFont);
        const int x = px(dateRowPadH) + px(dateRadioSize) + px(dateRadioGap);
        // Centres both lines as one block: a row 53 high with lines of 16 and 13 starts its text
        // at 12.
        const int top = (height() - lm.height() - em.height()) / 2;
        const int textWidth = width() - x - px(dateRowPadH);
        p.setFont(labelFont);
        p.setPen(current ? accent : ClientColors::textPrimary());
        p.drawText(QRect(x, top, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        p.setFont(exampleFont);
        p.setPen(dateSoftGrey());
        p.drawText(QRect(x, top + lm.height(), textWidth, em.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   exampleText());
    }

private:
    DateDisplayFormat m_format;
    QString m_label;
    QString m_example;
    core::Prefs& m_prefs;
};

}  // namespace

DateFormatPicker::DateFormatPicker(core::Prefs& prefs, QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_column(new QVBoxLayout(this)), m_note(new QLabel(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Both examples show the same day, and 19 cannot be a month, so the order of the parts is
    // clear from the example alone.
    m_rows.append(new DateFormatRow(DateDisplayFormat::ddMmYyyy, QStringLiteral("DD/MM/YYYY"),
                                    QStringLiteral("19/07/2026"), m_prefs, this));
    m_rows.append(new DateFormatRow(DateDisplayFormat::mmDdYyyy, QStringLiteral("MM/DD/YYYY"),
                                    QStringLiteral("07/19/2026"), m_prefs, this));
    m_note->setObjectName(QStringLiteral("dateFormatNote"));
    // applyGaps() finds the two spacers by position: row 0, gap 1, row 2, gap 3, note 4. Inserting
    // or moving an item here means changing those indexes too.
    m_column->addWidget(m_rows[0]);
    m_column->addSpacing(px(8));
    m_column->addWidget(m_rows[1]);
    m_column->addSpacing(px(10));
    m_column->addWidget(m_note);
    refresh();
    // With this as the context object, Qt drops these connections when the picker is destroyed, so
    // the lambdas never run on a dead picker.
    connect(&DateFormatPref::notifier(), &DateFormatValue::changed, this, [this] { refresh(); });
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { refresh(); });
    connect(&AppLang::tick(), &core::Tick::changed, this, [this] { refresh(); });
}

bool DateFormatPicker::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) {
        applyGaps();
        refresh();
        return true;
    }
    return QWidget::event(e);
}

// Spacers keep the pixel size they were given, so a new scale must be written into them. The sizes
// repeat those of the constructor, and changeSize() has no effect on the layout until it is
// invalidated.
void DateFormatPicker::applyGaps() {
    m_column->itemAt(1)->spacerItem()->changeSize(0, px(8));
    m_column->itemAt(3)->spacerItem()->changeSize(0, px(10));
    m_column->invalidate();
}

void DateFormatPicker::refresh() {
    pickerparts::setNote(m_note, AppLang::t(QStringLiteral(
        "Vale per tutte le date dell'app: scadenze dei piani, attività recenti, calendario.")));
    // updateGeometry() comes with the repaint because a row's size hint depends on the language
    // and the scale; update() alone would leave the old height and width.
    for (QWidget* row : m_rows) {
        row->updateGeometry();
        row->update();
    }
}
