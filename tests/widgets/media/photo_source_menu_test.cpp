// The photo source menu: its entries with and without the camera, their
// heights with a second line, its place under the anchor or at the window's
// centre, a choice coming back by name, and a dismissal coming back as none.

#include "widgets/media/photo_source_menu.h"

#include "support/test_util.h"
#include "widgets/overlay_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Opens the menu over the fixture's window and reads it back through object names, as a user would
// see it. A test starts the menu's task, lets it settle, inspects the rows, then picks one or
// presses Escape and reads the answer from the pending result.
class PhotoSourceMenuTest : public testsupport::OverlayWindowTest {
protected:
    // Looked up afresh on each call, because a menu is gone once it has been answered.
    QWidget* menu() { return find<QWidget>(QStringLiteral("appMenu")); }
    struct Row {
        QString label;
        QString subtitle;
        int height;
    };
    // Gives an empty list when no menu is open. A missing subtitle label reads as an empty string,
    // and heights are real ones, so the menu must have been laid out first.
    QList<Row> rows() {
        QList<Row> out;
        if (!menu()) return out;
        for (QWidget* entry : menu()->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
            auto* label = entry->findChild<QLabel*>(QStringLiteral("photoSourceLabel"));
            auto* subtitle = entry->findChild<QLabel*>(QStringLiteral("photoSourceSubtitle"));
            out.append({label ? label->text() : QString(), subtitle ? subtitle->text() : QString(), entry->height()});
        }
        return out;
    }
    // Needs an open menu. Settling afterwards lets the waiting task resume, so its result can be
    // read straight after this call.
    void dismiss() {
        QTest::keyClick(menu(), Qt::Key_Escape);
        settle();
    }
};

TEST_F(PhotoSourceMenuTest, TheEntriesFollowTheCallersOptions) {
    auto* anchor = new QPushButton(QStringLiteral("Foto"), window.get());
    // This geometry fixes the expected menu position: left edge 60, and top 80 + 32 + 6 = 118.
    anchor->setGeometry(60, 80, 120, 32);
    anchor->show();
    const QString qr = QStringLiteral("Scatta da telefono (QR)");
    const QString qrLine = QStringLiteral("Scansiona il QR e scatta col telefono");
    PhotoSourceMenuOptions withSubtitle;
    withSubtitle.cameraSubtitle = QStringLiteral("Usa la webcam del PC");
    PhotoSourceMenuOptions certificate;
    // Without the camera the row disappears altogether, leaving two entries instead of three.
    certificate.camera = false;
    certificate.galleryIcon = AppIcons::document;
    certificate.galleryLabel = QStringLiteral("Scegli file (PDF / immagine)");
    const struct {
        PhotoSourceMenuOptions options;
        QList<Row> rows;
    } cases[] = {
        {{}, {{"Scatta foto", "", 42}, {"Scegli dalla galleria", "", 42}, {qr, qrLine, 52}}},
        {withSubtitle, {{"Scatta foto", "Usa la webcam del PC", 52}, {"Scegli dalla galleria", "", 42}, {qr, qrLine, 52}}},
        {certificate, {{"Scegli file (PDF / immagine)", "", 42}, {qr, qrLine, 52}}},
    };
    for (const auto& c : cases) {
        testsupport::Pending<std::optional<PhotoSource>> picked;
        // The task is started and not run to its end, since it cannot finish before the user
        // answers.
        testsupport::start(showPhotoSourceMenu(window.get(), anchor, c.options), picked);
        settle();
        ASSERT_TRUE(menu());
        const QList<Row> got = rows();
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.rows.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.at(i).label, c.rows.at(i).label);
            EXPECT_EQ(got.at(i).subtitle, c.rows.at(i).subtitle) << got.at(i).label.toStdString();
            EXPECT_EQ(got.at(i).height, c.rows.at(i).height) << got.at(i).label.toStdString();
        }
        EXPECT_GE(menu()->width(), 240);
        EXPECT_LE(menu()->width(), 300);
        // 6 px under the anchor, from its left edge.
        EXPECT_EQ(menu()->mapTo(window.get(), QPoint(0, 0)), QPoint(60, 80 + 32 + 6));
        dismiss();
        ASSERT_TRUE(picked.done);
        EXPECT_EQ(*picked.value, std::nullopt) << "Escape answers nothing";
    }
}

TEST_F(PhotoSourceMenuTest, AChoiceComesBackByNameAndAnAnchorOffScreenCentresTheMenu) {
    auto* hidden = new QPushButton(QStringLiteral("Foto"), window.get());
    hidden->hide();
    const struct {
        // Position in the default menu, whose order is camera, gallery, QR.
        int row;
        PhotoSource source;
        const char* name;
    } choices[] = {{0, PhotoSource::camera, "camera"}, {1, PhotoSource::gallery, "gallery"}, {2, PhotoSource::qr, "qr"}};
    for (const auto& c : choices) {
        testsupport::Pending<std::optional<PhotoSource>> picked;
        testsupport::start(showPhotoSourceMenu(window.get(), hidden), picked);
        settle();
        ASSERT_TRUE(menu());
        // At the window's centre (kept on screen by the menu).
        EXPECT_EQ(menu()->mapTo(window.get(), QPoint(0, 0)), window->rect().center());
        // value() gives a null pointer for a row that does not exist, where an index would be out
        // of bounds.
        clickOn(menu()->findChildren<QWidget*>(QStringLiteral("menuEntry")).value(c.row));
        settle();
        ASSERT_TRUE(picked.done);
        // Two layers are unwrapped: the pending result holds an optional, and that optional holds
        // the source. An empty inner one would mean a dismissal.
        ASSERT_TRUE(*picked.value);
        EXPECT_EQ(**picked.value, c.source);
        EXPECT_EQ(photoSourceName(**picked.value), QString::fromLatin1(c.name));
    }
    // Without a window to open in: none at once.
    testsupport::Pending<std::optional<PhotoSource>> none;
    testsupport::start(showPhotoSourceMenu(nullptr, hidden), none);
    settle();
    // No input is given, so a menu that had opened and was waiting would leave this false.
    ASSERT_TRUE(none.done);
    EXPECT_EQ(*none.value, std::nullopt);
}

}  // namespace
