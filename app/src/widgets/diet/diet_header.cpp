/*
 * Lays out the diet view's header: a hero, a two-tone title and a subtitle line, with optional
 * action widgets beside or below them. Each resize compares the width with what the full title and
 * the buttons need, and turns the outer row into a column when they do not fit. The direction of
 * that row is itself the record of the arrangement: placeActions() sets it and actionsBelow()
 * reads it back.
 */
#include "widgets/diet/diet_header.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/meal_plan.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/elided_label.h"
#include "widgets/home_hero.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <cmath>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// The title: its first part in full ink, the second dimmed, one line cut
// with an ellipsis.
class DietHeader::TitleLine : public QWidget {
public:
    // The ignored horizontal policy lets the layout make the title narrower than its text, which
    // is then cut in paintEvent() instead of forcing the header wider.
    TitleLine(QString first, QString second) : m_first(std::move(first)), m_second(std::move(second)) {
        setObjectName(QStringLiteral("dietHeaderTitle"));
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumHeight(int(std::ceil(QFontMetricsF(titleFont()).height())));
    }
    QString text() const { return m_first + m_second; }
    // The width of the whole, uncut title; placeActions() and titleWhole() measure against it.
    QSize sizeHint() const override {
        const QFontMetricsF fm(titleFont());
        return QSize(int(std::ceil(fm.horizontalAdvance(text()))), int(std::ceil(fm.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = titleFont();
        const QFontMetricsF fm(f);
        p.setFont(f);
        // Centres the line vertically. With a height of 60, ascent 42 and descent 12 the baseline
        // is at 45, so the text spans 3 to 57.
        const double baseline = (height() + fm.ascent() - fm.descent()) / 2;
        const double w = width();
        const QString first = fm.elidedText(m_first, Qt::ElideRight, w);
        p.setPen(diet_ink::primary());
        p.drawText(QPointF(0, baseline), first);
        // If the first part was already cut, the second is left out; otherwise it would follow an
        // ellipsis.
        if (first != m_first) return;
        const double x = fm.horizontalAdvance(m_first);
        p.setPen(ClientColors::fg(ClientColors::isLight() ? 0.32 : 0.34));
        // The second part gets the width left after the first, never below 0.
        p.drawText(QPointF(x, baseline), fm.elidedText(m_second, Qt::ElideRight, std::max(0.0, w - x)));
    }

private:
    // Measuring and painting share this one font, so the size hint matches what is drawn.
    static QFont titleFont() {
        ui::TextStyle big = ui::TextStyle::of(44, 900);
        big.letterSpacing = -1.2;
        return big.font();
    }
    QString m_first;
    QString m_second;
};

// The action widgets become children of the header once their layout is added to the row. With an
// empty list no button layout is made and placeActions() has nothing to move.
DietHeader::DietHeader(const QString& subtitle, QList<QWidget*> actions, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diet-header"));
    auto* row = new QHBoxLayout(this);
    m_row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(20));
    auto* column = new QVBoxLayout();
    column->setSpacing(px(8));
    m_hero = new HomeHero(true);
    column->addWidget(m_hero);

    m_title = new TitleLine(AppLang::t(QStringLiteral("Il tuo piano, ")), AppLang::t(QStringLiteral("in ritmo.")));
    column->addWidget(m_title);

    auto* line = new QHBoxLayout();
    line->setSpacing(px(8));
    line->addWidget(new AppGlyphIcon(meal_plan::slotIcon(QStringLiteral("pranzo")), 16, AppColors::primary()), 0,
                    Qt::AlignVCenter);
    m_subtitle = new ElidedLabel();
    m_subtitle->setObjectName(QStringLiteral("dietHeaderSubtitle"));
    ui::TextStyle::of(14, 500, diet_ink::secondary()).apply(m_subtitle);
    m_subtitle->setFullText(subtitle);
    line->addWidget(m_subtitle, 1);
    column->addLayout(line);
    row->addLayout(column, 1);

    if (!actions.isEmpty()) {
        auto* buttons = new QHBoxLayout();
        m_buttons = buttons;
        buttons->setSpacing(px(10));
        for (QWidget* a : actions) buttons->addWidget(a, 0, Qt::AlignBottom);
        row->addLayout(buttons);
        row->setAlignment(buttons, Qt::AlignBottom);
    }
}

void DietHeader::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeActions();
}

// With a title of 560, a gap of 20 and buttons of 300, 880 is needed: at 880 the buttons stand
// beside the title, at 879 they go below.
void DietHeader::placeActions() {
    if (!m_buttons) return;
    // The width does not depend on where the buttons stand, so the choice settles at once.
    const int beside = m_title->sizeHint().width() + px(20) + m_buttons->sizeHint().width();
    const bool below = width() < beside;
    // Most resizes do not cross the limit, so the layout is changed only when the arrangement
    // really flips.
    if (below == actionsBelow()) return;
    m_row->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_row->setSpacing(px(below ? 14 : 20));
    // Below the text the buttons keep to the left; beside it they line up with its bottom edge.
    m_row->setAlignment(m_buttons, below ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignBottom);
}

bool DietHeader::actionsBelow() const { return m_row->direction() == QBoxLayout::TopToBottom; }

// True when the title has at least its full width, so neither part is cut.
bool DietHeader::titleWhole() const { return m_title->width() >= m_title->sizeHint().width(); }

void DietHeader::setSubtitle(const QString& subtitle) { m_subtitle->setFullText(subtitle); }

QString DietHeader::subtitle() const { return m_subtitle->fullText(); }

QString DietHeader::title() const { return m_title->text(); }
