// The coloured lines of a payment row (what was credited, the reason of a
// cancellation, where the fiscal receipt stands, a restore's reference),
// painted for real by the list: the line's strongest pixels keep a contrast
// of 4.5:1 with every background the list is drawn on, in both looks. A
// line's pixels are those that change when the same payment is painted
// without it.

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "widgets/desk/payments_detail_rows.h"

#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace payments_row_contrast_test {

using payments_detail::Entry;

class PaymentsRowContrast : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ClientColors::setLight(GetParam()); }
    void TearDown() override { ClientColors::setLight(false); }
    static std::string look() { return ClientColors::isLight() ? "light" : "dark"; }
};

// One payment painted alone by the list at 560×160 over `ground`.
QImage paintedRow(const QJsonObject& payment, const std::optional<LocalReceiptState>& kept, const QColor& ground) {
    Entry entry;
    entry.data = payment;
    entry.id = payment.value(QLatin1String("id")).toString();
    PaymentsListModel model;
    model.present({&entry}, PaymentsSource::cash, false);
    QHash<QString, LocalReceiptState> keptById;
    if (kept) keptById.insert(entry.id, *kept);
    model.setReceipts(keptById, payments_detail::ListRights{true, true});
    PaymentsListView view(&model);
    view.resize(560, 160);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.doItemsLayout();
    QImage image(QSize(560, 160), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    view.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The highest contrast with the ground of a pixel that differs between the
// two pictures, and how many differ.
std::pair<double, int> strongestChangedPixel(const QImage& with, const QImage& without, const QColor& ground) {
    double best = 1;
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            ++changed;
            best = std::max(best, colors::contrastRatio(with.pixelColor(x, y), ground));
        }
    return {best, changed};
}

TEST_P(PaymentsRowContrast, EveryColouredLineReadsOnTheList) {
    const QJsonObject paid{{"id", "p1"}, {"amount", 50}, {"source", "cash"}, {"payment_method", "cash"}};
    auto plus = [](QJsonObject o, const QJsonObject& more) {
        for (auto it = more.begin(); it != more.end(); ++it) o.insert(it.key(), it.value());
        return o;
    };
    const QJsonObject cancelled = plus(paid, {{"status", "refunded"}, {"refunded_amount", 50}});
    const QJsonObject waiting = plus(paid, {{"fiscal_status", "pending_local"}});
    const struct Case {
        const char* what;
        QJsonObject with;
        QJsonObject without;
        std::optional<LocalReceiptState> kept;
    } cases[] = {
        {"Stornati … · restano …", plus(paid, {{"refunded_amount", 20}}), paid, std::nullopt},
        {"the reason of a cancellation", plus(cancelled, {{"void_reason", "Pagamento doppio"}}), cancelled, std::nullopt},
        {"a restore's reference", plus(paid, {{"reverts_payment_id", "nc1"}, {"receipt_code", "RS-3"}}), paid, std::nullopt},
        {"Scontrino N. …", plus(paid, {{"fiscal_status", "ok"}, {"fiscal_receipt_number", "0012-0007"}}), paid, std::nullopt},
        {"Scontrino da stampare", waiting, paid, std::nullopt},
        {"Scontrino: esito sconosciuto", waiting, paid, LocalReceiptState::unknown},
        {"Scontrino stampato, numero non letto", waiting, paid, LocalReceiptState::printedNoNumber},
        {"Scontrino non emesso", plus(paid, {{"fiscal_status", "failed"}}), paid, std::nullopt},
    };
    for (const Case& c : cases)
        for (const QColor& ground : text_inks::underlays(Qt::transparent)) {
            const auto [best, changed] =
                strongestChangedPixel(paintedRow(c.with, c.kept, ground), paintedRow(c.without, std::nullopt, ground), ground);
            EXPECT_GT(changed, 20) << look() << " " << c.what << ": the line is drawn";
            EXPECT_GE(best, text_inks::kTextContrast) << look() << " " << c.what << " on " << ground.name().toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, PaymentsRowContrast, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

}  // namespace payments_row_contrast_test
