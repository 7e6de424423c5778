// A lesson's title is drawn in its course's colour on a block tinted with
// that colour: painted for real, its strongest pixels keep a contrast of
// 4.5:1 with the block in both looks, a yellow course on pale yellow too.

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/text_inks.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/week_lesson_pill.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <functional>

namespace lesson_title_contrast_test {

class LessonTitleContrast : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ClientColors::setLight(GetParam()); }
    void TearDown() override { ClientColors::setLight(false); }
};

CalendarPlacedEvent lessonOf(const QString& type) {
    CalendarPlacedEvent e;
    e.id = type;
    e.date = QDate(2027, 2, 9);
    e.title = QStringLiteral("MMMMMMMMMMMM");
    e.color = colorForCourseType(type);
    e.startMinute = 9 * 60;
    e.endMinute = 10 * 60;
    return e;
}

// The highest contrast of a pixel of the title's band with the block's tint.
double strongestTitlePixel(const std::function<void(QPainter&, const QRectF&)>& paint, const QColor& tint) {
    QImage image(QSize(180, 80) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ClientColors::background());
    {
        QPainter p(&image);
        paint(p, QRectF(0, 0, 180, 80));
    }
    const QColor block = colors::over(tint, ClientColors::background());
    double best = 1;
    // The title's line: below the block's top inset, right of its stripe.
    for (int y = 2 * 4; y < 2 * 18; ++y)
        for (int x = 2 * 14; x < 2 * 170; ++x)
            best = std::max(best, colors::contrastRatio(image.pixelColor(x, y), block));
    return best;
}

TEST_P(LessonTitleContrast, TitlesReadOnTheirCoursesTint) {
    const char* types[] = {"stretch", "pilates", "cardio", "custom", "yoga", "dance", "hiit", "spin", "crossfit", "strength", ""};
    for (const char* type : types) {
        const CalendarPlacedEvent lesson = lessonOf(QString::fromLatin1(type));
        const double week = strongestTitlePixel(
            [&](QPainter& p, const QRectF& box) { WeekLessonPill::paint(p, box, lesson, WeekLessonPill::Labels{}); },
            colors::withAlpha(lesson.color, 0.18));
        EXPECT_GE(week, text_inks::kTextContrast) << (GetParam() ? "light " : "dark ") << type << " in the week grid";
        const double agenda = strongestTitlePixel([&](QPainter& p, const QRectF& box) { AgendaPill::paint(p, box, lesson); },
                                                  colors::withAlpha(lesson.color, 0.18));
        EXPECT_GE(agenda, text_inks::kTextContrast) << (GetParam() ? "light " : "dark ") << type << " in the agenda";
    }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, LessonTitleContrast, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

}  // namespace lesson_title_contrast_test
