#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/diet/diet_header.h"

#include <QApplication>
#include <QLayout>
#include <gtest/gtest.h>

namespace diet_header_test {

// The wide diet view's header at the widths its page takes: the title
// stays whole, the buttons beside it where both fit and under the subtitle
// where the title would be cut beside them (a 1280 px window cut it to
// "Il tuo piano, in rit…").
TEST(DietHeaderTest, TheButtonsGoUnderTheSubtitleWhereTheTitleWouldBeCutBesideThem) {
    auto* create = new AppActionButton(QStringLiteral("Crea piano dieta"), {}, AppActionVariant::primary);
    create->setIcon(AppIcons::add);
    auto* day = new AppActionButton(QStringLiteral("Cambia giornata"));
    day->setIcon(AppIcons::calendar);
    DietHeader header(QStringLiteral("Ogni pasto è un piccolo passo verso il tuo obiettivo · stai guardando oggi."),
                      {create, day, new AppActionButton(QStringLiteral("Condividi"))});
    header.show();
    struct Case {
        int width;
        bool below;
    };
    for (const Case& c : {Case{1800, false}, Case{980, true}, Case{720, true}, Case{1800, false}}) {
        SCOPED_TRACE(c.width);
        header.resize(c.width, header.sizeHint().height());
        header.layout()->activate();
        QApplication::processEvents();
        EXPECT_EQ(header.actionsBelow(), c.below);
        EXPECT_TRUE(header.titleWhole()) << "the title was cut";
        header.resize(c.width, header.heightForWidth(c.width) > 0 ? header.heightForWidth(c.width) : header.sizeHint().height());
        header.layout()->activate();
        for (QWidget* button : {static_cast<QWidget*>(create), static_cast<QWidget*>(day)})
            EXPECT_GE(button->width(), button->sizeHint().width()) << "a button was squeezed";
    }
}

}  // namespace diet_header_test
