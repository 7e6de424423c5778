// Screenshots of the plan tools that no screen opens yet, built as the real
// widgets with demo data in a window of the given size:
//   movara-plan-shots <out-dir> <width>x<height>
// Run under a virtual X display by scripts/screenshot-plan-tools.

#include "app_binding.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "screens/dev/dev_icons_screen.h"
#include "screens/dev/dev_settings_page.h"
#include "screens/dev/dev_style_guide_screen.h"
#include "support/shots_args.h"
#include "support/fake_trainer_demo.h"
#include "widgets/app_routes.h"
#include "widgets/media/camera_scanner.h"
#include "widgets/diet_plan_preview.h"
#include "widgets/library/edit_workout_sheet.h"
#include "widgets/media/image_crop_sheet.h"
#include "widgets/layout.h"
#include "widgets/library/plan_cover_picker.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keeps events running for ms milliseconds, so that layouts, timers and detached tasks move on; a
// plain sleep would freeze them all. It may overrun a little, as the time is checked only between
// rounds of events.
void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QJsonObject meal(int day, const char* type, const char* name, const char* description, int kcal, int p, int c, int f,
                 int alt = 0) {
    QJsonObject o{{"day_of_week", day}, {"meal_type", type}, {"meal_name", QString::fromUtf8(name)},
                  {"description", QString::fromUtf8(description)}, {"calories", kcal}, {"protein", p}, {"carbs", c},
                  {"fat", f}};
    // A main meal has no alternative_index at all; only a nonzero one is written, as for the
    // second lunch of each day (index 1).
    if (alt) o.insert("alternative_index", alt);
    return o;
}

// A week of a nutritionist's plan for a client (Monday to Sunday, Sunday free).
QJsonArray demoMeals() {
    QJsonArray meals;
    for (int d = 0; d < 6; ++d) {
        meals.append(meal(d, "colazione", "Yogurt greco e avena", "170 g yogurt 2%, 40 g fiocchi d'avena, mirtilli", 390, 27, 48, 9));
        meals.append(meal(d, "spuntino_mattina", "Mela e mandorle", "1 mela, 15 g mandorle", 180, 4, 22, 9));
        meals.append(meal(d, "pranzo", d % 2 ? "Riso basmati e pollo" : "Pasta integrale al tonno",
                          d % 2 ? "80 g riso, 150 g petto di pollo, zucchine" : "80 g pasta, 120 g tonno al naturale, pomodorini",
                          640, 46, 78, 12));
        meals.append(meal(d, "pranzo", "Farro e salmone", "80 g farro, 120 g salmone, rucola", 660, 38, 70, 20, 1));
        meals.append(meal(d, "spuntino_pomeriggio", "Frullato proteico", "30 g proteine, 250 ml latte di mandorla, banana", 260, 27, 30, 5));
        // Day 4 (Friday, counting from Monday as 0) has its own dinner. Without the alternative
        // lunch it adds up to 390 + 180 + 640 + 260 + 820 = 2290 kcal, the other days to 2030,
        // around the 2100 that main gives the preview.
        meals.append(meal(d, "cena", d == 4 ? "Pizza margherita" : "Orata al forno e patate",
                          d == 4 ? "Pasto libero controllato" : "200 g orata, 200 g patate, insalata", d == 4 ? 820 : 560,
                          d == 4 ? 30 : 42, d == 4 ? 105 : 48, d == 4 ? 28 : 18));
    }
    // The free day is a single entry with no name, description or nutrients.
    meals.append(QJsonObject{{"day_of_week", 6}, {"meal_type", "free_day"}});
    return meals;
}

QByteArray demoPhoto() {
    // A warm studio picture: a gradient with a round "portrait" in the middle.
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1200, 900);
    g.setColorAt(0, QColor(0xFF, 0x9A, 0x5A));
    g.setColorAt(1, QColor(0x2B, 0x3A, 0x67));
    // A new QImage starts with undefined pixels; the gradient covers every one of them.
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF2, 0xD0, 0xB5));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(600, 380), 150, 170);
    p.setBrush(QColor(0x33, 0x33, 0x40));
    p.drawRoundedRect(QRectF(380, 560, 440, 340), 180, 180);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    // The picture is returned as encoded JPEG, the form in which showImageCropSheet is given it,
    // not as a QImage.
    image.save(&b, "JPEG", 90);
    return bytes;
}

// One window with its own navigator, registered under the global key for as long as the Shot
// lives. Since all share that key, main gives each its own block, so that one is gone before the
// next is built.
struct Shot {
    QWidget window;
    core::Navigator* navigator = nullptr;
    explicit Shot(QSize size) {
        window.resize(size);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, &window);
        column->addWidget(navigator);
        globalNavigatorKey().attach(navigator);
        window.show();
        wait(200);
    }
    // Runs before the members are destroyed: the navigator is a child of window and is still alive
    // here, so the key lets go of it before it is deleted.
    ~Shot() { globalNavigatorKey().detach(navigator); }
    void save(const QString& path) {
        // Half a second of events lets page transitions and tasks started just before the call get
        // on screen; callers therefore need no wait of their own before a picture.
        wait(500);
        window.grab().save(path);
    }
};

// Wraps content under a heading in a column at most 640 wide, and returns it without a parent for
// pushPage. With scroll the column sits centred in a scroll area, for content that may be taller
// than the window.
QWidget* page(QWidget* content, const QString& title, bool scroll) {
    auto* body = new QWidget;
    body->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = ui::text(title, ui::TextStyle::of(22, 900));
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(28, 24, 28, 24);
    inner->addWidget(heading);
    inner->addSpacing(16);
    inner->addWidget(content);
    // Takes up the spare height, so that heading and content stay together at the top.
    if (!scroll) inner->addStretch();
    auto* holder = new QWidget;
    // The layout was filled without a parent; setting it here makes the heading and the content
    // children of holder.
    holder->setLayout(inner);
    holder->setMaximumWidth(640);
    if (scroll) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        auto* centre = new QWidget;
        auto* row = new QHBoxLayout(centre);
        row->addStretch();
        // The holder grows first, up to its 640, and the stretches share what is left: a viewport
        // 1000 wide leaves 180 on either side.
        row->addWidget(holder, 1);
        row->addStretch();
        area->setWidget(centre);
        column->addWidget(area);
    } else {
        column->addWidget(holder);
    }
    return body;
}

}  // namespace

int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    // Without usable arguments the run ends with status 2 before a window is built.
    if (!args) return 2;
    const QString out = args->out;
    const QSize size = args->size;
    const QString tag = args->tag;
    AppTheme::apply(app);
    installPageTransitions();

    {  // The diet preview, opened on its pager.
        Shot shot(size);
        auto* preview = new DietPlanPreview(QJsonObject{{"calories", 2100}, {"protein", 140}, {"carbs", 230}, {"fat", 65}},
                                            demoMeals());
        shot.navigator->pushPage(page(preview, QStringLiteral("Piano settimanale · Giulia Rossi"), true));
        wait(100);
        // The day whose dinner is the pizza, so the picture shows the plan's exception.
        preview->setDay(4);
        preview->toggleExpanded();
        shot.save(out + QStringLiteral("/diet-preview-") + tag + QStringLiteral(".png"));
    }
    // The quick workout editor (the compact library opens it in the program)
    // in both looks: the program has no switch to the light look yet.
    for (const bool light : {false, true}) {
        // Look first, window second: the widgets of this Shot are then built under the chosen
        // colours. The loop ends on the light look, which is why the dark one is put back after
        // it.
        ClientColors::setLight(light);
        AppTheme::apply(app);
        Shot shot(size);
        shot.navigator->pushPage(page(new QLabel(QStringLiteral("Schede")), QStringLiteral("Libreria"), false));
        const fake::trainer_demo::DemoLibrary library = fake::trainer_demo::demoLibrary(fake::trainer_demo::exerciseCatalogue());
        // Detached, because main has to go on and take the picture while the sheet is still open.
        platform::runDetached(showEditWorkoutSheet(shot.navigator, library.workouts.value(0), nullptr, {}));
        shot.save(out + QStringLiteral("/edit-workout-") + (light ? QStringLiteral("light-") : QString()) + tag + QStringLiteral(".png"));
    }
    ClientColors::setLight(false);
    AppTheme::apply(app);
    {  // The cover pickers: empty, with an image, broken.
        Shot shot(size);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setSpacing(24);
        line->addWidget(new PlanCoverPicker({std::nullopt, AppIcons::workout, QColor(0xFFFF3700), nullptr, {}, 64}));
        line->addWidget(new PlanCoverPicker({std::nullopt, AppIcons::salad, QColor(0xFF2DD4BF), nullptr, {}, 76}));
        // The address points at this machine, on a port where normally nothing listens, so the
        // load fails without needing a network.
        line->addWidget(new PlanCoverPicker({QStringLiteral("http://127.0.0.1:9/broken.jpg"), AppIcons::calendar,
                                             QColor(0xFF3B82F6), nullptr, {}, 76}));
        line->addStretch();
        shot.navigator->pushPage(page(row, QStringLiteral("Copertine"), false));
        shot.save(out + QStringLiteral("/cover-picker-") + tag + QStringLiteral(".png"));
    }
    {  // The crop page with a photo, zoomed a little.
        Shot shot(size);
        shot.navigator->pushPage(page(new QLabel(QStringLiteral("Profilo")), QStringLiteral("Profilo"), false));
        // The lambda captures nothing and takes its data by parameter: parameters are kept in the
        // coroutine's frame, while captures would vanish with the temporary lambda at the end of
        // this statement, with the task still suspended.
        platform::runDetached([](QWidget* w, QByteArray bytes) -> QCoro::Task<void> {
            const auto cropped = co_await showImageCropSheet(w, bytes);
            Q_UNUSED(cropped);
        }(shot.navigator, demoPhoto()));
        // The sheet is opened by the detached task; it gets time to become the top page before it
        // is looked up. If another page is on top, the cast gives null and the picture is taken
        // without the gesture.
        wait(400);
        if (auto* sheet = qobject_cast<ImageCropSheet*>(shot.navigator->topPage())) {
            sheet->beginGesture();
            sheet->updateGesture(QPointF(-40, 10), 1.3);
        }
        shot.save(out + QStringLiteral("/image-crop-") + tag + QStringLiteral(".png"));
    }
    {  // The scanner: whatever cameras this machine has (none under a virtual display).
        Shot shot(size);
        shot.navigator->pushPage(page(new QLabel(QStringLiteral("Diario")), QStringLiteral("Diario"), false));
        platform::runDetached([]() -> QCoro::Task<void> {
            const auto scan = co_await CameraScannerModal::show(nullptr);
            Q_UNUSED(scan);
        }());
        // The wait inside save also gives the scanner time to open, so the top page is looked up
        // only afterwards. The photo mode picture is made only when that page is a
        // LiveScannerPage.
        shot.save(out + QStringLiteral("/scanner-") + tag + QStringLiteral(".png"));
        if (auto* scanner = qobject_cast<LiveScannerPage*>(shot.navigator->topPage())) {
            platform::runDetached(scanner->enterPhotoMode());
            shot.save(out + QStringLiteral("/scanner-photo-") + tag + QStringLiteral(".png"));
        }
    }
    {  // The developer pages.
        // Declared before the Shot, so destroyed after it: the settings page is given a reference
        // to this container and goes first, with the window.
        core::ProviderContainer container;
        Shot shot(size);
        shot.navigator->pushPage(new DevSettingsPage(container));
        shot.save(out + QStringLiteral("/dev-settings-") + tag + QStringLiteral(".png"));
        shot.navigator->pushPage(new DevStyleGuideScreen());
        shot.save(out + QStringLiteral("/dev-style-") + tag + QStringLiteral(".png"));
        for (int step = 1; step <= 3; ++step) {
            if (auto* area = shot.navigator->topPage()->findChild<QScrollArea*>(QStringLiteral("devPageScroll"))) {
                // Multiplied before it is divided, as step / 3 alone would be 0 for the first two
                // steps: a maximum of 1000 gives 333, 666 and 1000. The picture before the loop
                // shows the top.
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() * step / 3);
            }
            shot.save(out + QStringLiteral("/dev-style-") + QString::number(step) + QLatin1Char('-') + tag + QStringLiteral(".png"));
        }
        shot.navigator->pushPage(new DevIconsScreen());
        shot.save(out + QStringLiteral("/dev-icons-") + tag + QStringLiteral(".png"));
    }
    return 0;
}
