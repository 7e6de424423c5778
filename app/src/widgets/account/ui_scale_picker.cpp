/*
 * Lays out one pill per step of UiScalePref in a wrapping row, with a note below. The pills keep
 * no selected flag: each compares its step with the current preference when it paints or is
 * clicked. A click only writes the preference; the repaint comes back through the notifier and
 * refresh(), which also serves changes of language and primary colour. Sizes made with px() are
 * fixed numbers once set, so a scale change event sets them again.
 */
#include "widgets/account/ui_scale_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "utils/ui_scale_pref.h"
#include "widgets/account/display_picker_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/app_toast.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int scalePillPadH = 14;
constexpr int scalePillPadV = 8;
constexpr double scalePillLabelSize = 13;

// One step, labelled with its percentage.
class UiScalePill : public QWidget {
public:
    // Rounding keeps the label right when the product falls just short: 1.15 * 100 can come out as
    // 114.99..., which truncation would show as 114%.
    UiScalePill(double step, core::Prefs& prefs, QWidget* parent)
        : QWidget(parent),
          m_step(step),
          m_label(QString::number(std::lround(step * 100)) + QLatin1Char('%')),
          m_prefs(prefs) {
        setObjectName(QStringLiteral("uiScalePill_") + QString::number(step, 'f', 1));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // An exact comparison of doubles: a current value that is not precisely one of the steps
    // leaves every pill unselected.
    bool isSelected() const { return UiScalePref::current() == m_step; }
    QString label() const { return m_label; }

    // Measured with the same font as paintEvent() uses, and the size policy is fixed, so the pill
    // is exactly its label plus padding. The weight is 700 whether selected or not, so selecting a
    // pill does not change its width.
    QSize sizeHint() const override {
        const QFontMetrics fm(pickerparts::scaledFont(font(), scalePillLabelSize, 700));
        return QSize(fm.horizontalAdvance(m_label) + px(scalePillPadH) * 2, fm.height() + px(scalePillPadV) * 2);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release can arrive after the pointer was dragged off the pill; that does not count as
        // a click.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        if (isSelected()) return;
        if (!UiScalePref::set(m_step, m_prefs))
            showAppToast(this, AppLang::t(QStringLiteral("Scelta non salvata: il file delle impostazioni non accetta modifiche")),
                         ToastOptions::errorIf(true));
    }

    void paintEvent(QPaintEvent*) override {
        const bool selected = isSelected();
        QPainter p(this);
        pickerparts::paintOptionBox(p, rect(), selected, -1);
        p.setFont(pickerparts::scaledFont(font(), scalePillLabelSize, 700));
        p.setPen(selected ? AppColors::primary() : ClientColors::textPrimary());
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    double m_step;
    QString m_label;
    core::Prefs& m_prefs;
};

}  // namespace

UiScalePicker::UiScalePicker(core::Prefs& prefs, QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_column(new QVBoxLayout(this)), m_note(new QLabel(this)) {
    auto* pillRow = new QWidget(this);
    m_wrap = new WrapLayout(px(8), px(8), pillRow);
    for (double step : UiScalePref::steps()) {
        auto* pill = new UiScalePill(step, m_prefs, pillRow);
        m_wrap->addWidget(pill);
        m_pills.append(pill);
    }
    m_note->setObjectName(QStringLiteral("uiScaleNote"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(pillRow);
    m_column->addSpacing(px(10));
    m_column->addWidget(m_note);
    refresh();
    connect(&UiScalePref::notifier(), &UiScaleValue::changed, this, [this] { refresh(); });
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { refresh(); });
    connect(&AppLang::tick(), &core::Tick::changed, this, [this] { refresh(); });
}

bool UiScalePicker::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) {
        m_wrap->setGaps(px(8), px(8));
        // Item 1 is the spacer between the pill row (0) and the note (2), so this index must
        // follow any change to the order in the constructor. The layout notices the new size only
        // once it is invalidated.
        m_column->itemAt(1)->spacerItem()->changeSize(0, px(10));
        m_column->invalidate();
        refresh();
        return true;
    }
    return QWidget::event(e);
}

void UiScalePicker::refresh() {
    pickerparts::setNote(m_note, AppLang::t(QStringLiteral(
        "Ingrandisce o riduce tutta l'interfaccia. Utile su Mac e sugli schermi grandi.")));
    for (QWidget* pill : m_pills) {
        // The label's measured size may have changed, so the layout has to ask for it again; the
        // repaint covers both the pill that lost the selection and the one that gained it.
        pill->updateGeometry();
        pill->update();
    }
}
