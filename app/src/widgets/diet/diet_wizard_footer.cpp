/*
 * Builds the footer as a thin line over one row: the optional back button, a stretch, then either
 * the spinner or the forward button. The bar is returned without a parent, so the caller must
 * place it, and nothing here updates it once it is built.
 */
#include "widgets/diet/diet_wizard_footer.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QWidget* dietWizardFooter(const QString& label, std::function<void()> onBack, std::function<void()> onNext, bool busy) {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("dietWizardFooter"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ui::hairline());
    auto* row = new QHBoxLayout();
    row->setContentsMargins(px(20), px(12), px(20), px(14));
    row->setSpacing(px(10));
    if (onBack) {
        auto* back = new AppActionButton(AppLang::t(QStringLiteral("Indietro")), std::move(onBack));
        back->setObjectName(QStringLiteral("dietWizardBack"));
        row->addWidget(back);
    }
    // The stretch stands outside the back branch, so the element after it stays at the right edge
    // even without a back button.
    row->addStretch(1);
    if (busy) {
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("dietWizardBusy"));
        // The holder takes the control height instead of the spinner's 18, so the row does not
        // shrink to the spinner.
        holder->setFixedSize(px(96), px(ControlMetrics::height));
        auto* center = new QHBoxLayout(holder);
        center->setContentsMargins(0, 0, 0, 0);
        center->addWidget(new KitSpinner(18, AppColors::primary(), 2), 0, Qt::AlignCenter);
        row->addWidget(holder);
    } else {
        auto* next = new AppActionButton(label, std::move(onNext), AppActionVariant::primary);
        next->setObjectName(QStringLiteral("dietWizardNext"));
        row->addWidget(next);
    }
    column->addLayout(row);
    return bar;
}
