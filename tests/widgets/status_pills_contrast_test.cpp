// The status pills and badges of the kit read in both looks: each built
// with every status tone (the warning yellow, which alone reads at 1.5:1 on
// white, too), painted for real at twice the size, and the strongest pixel
// of its text keeps a contrast of 4.5:1 with the pill's own tint laid on the
// page.

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "widgets/client_record_kit.h"
#include "widgets/profile_kit.h"
#include "widgets/receipts/fiscal_receipt_block.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace status_pills_contrast_test {

class StatusPillsContrast : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ClientColors::setLight(GetParam()); }
    void TearDown() override { ClientColors::setLight(false); }
    static std::string look() { return ClientColors::isLight() ? "light" : "dark"; }
};

// The highest contrast of a pixel of the pill's text with its tint over the page.
double strongestTextPixel(QWidget* pill, const QColor& tint) {
    pill->adjustSize();
    pill->ensurePolished();
    QImage image(pill->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ClientColors::background());
    pill->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    auto* text = qobject_cast<QLabel*>(pill);
    if (!text) text = pill->findChild<QLabel*>();
    if (!text) return 0;
    const QRect box(text == pill ? QRect(QPoint(), pill->size()) : QRect(text->mapTo(pill, QPoint()), text->size()));
    const QColor ground = colors::over(tint, ClientColors::background());
    double best = 1;
    for (int y = 2 * box.top() + 2; y < 2 * box.bottom() - 2; ++y)
        for (int x = 2 * box.left() + 2; x < 2 * box.right() - 2; ++x)
            best = std::max(best, colors::contrastRatio(image.pixelColor(x, y), ground));
    return best;
}

TEST_P(StatusPillsContrast, EveryToneReadsOnItsPill) {
    const struct {
        const char* name;
        std::function<QWidget*(const QColor&)> build;
        double tint;  // the pill's fill: its tone at this opacity
    } pills[] = {
        {"record pill (\"In attesa\")", [](const QColor& c) { return record_kit::pill(QStringLiteral("IN SCADENZA"), c); }, 0.15},
        {"ledger and fiscal pill (\"ESITO NON CONFERMATO\")",
         [](const QColor& c) { return fiscal_receipt::statusPill({QStringLiteral("ESITO NON CONFERMATO"), c}); }, 0.12},
        {"profile pill (\"In scadenza\")",
         [](const QColor& c) { return tintedPill(QStringLiteral("In scadenza"), c, ProfilePillStyle{11, 0.14, 6, 2, 7}); }, 0.14},
    };
    const struct {
        const char* name;
        QColor colour;
    } tones[] = {{"warning", ClientColors::warning()}, {"success", ClientColors::success()}, {"danger", ClientColors::danger()},
                 {"amber", ClientColors::amber()},     {"accent", AppColors::primary()},    {"pending yellow", QColor(0xEA, 0xB3, 0x08)}};
    for (const auto& pill : pills)
        for (const auto& tone : tones) {
            std::unique_ptr<QWidget> widget(pill.build(tone.colour));
            EXPECT_GE(strongestTextPixel(widget.get(), colors::withAlpha(tone.colour, pill.tint)), text_inks::kTextContrast)
                << look() << " " << pill.name << " in " << tone.name;
        }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, StatusPillsContrast, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

}  // namespace status_pills_contrast_test
