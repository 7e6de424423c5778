// The load-error view: message (and heading, icon) centred, "Riprova" that
// only asks for another try through its signal, no button where there is
// nothing to try again, and colours that follow the light and the dark look.

#include "config/client_colors.h"
#include "widgets/app_button.h"
#include "widgets/load_error_view.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QColor loadErrorInk(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

class LoadErrorViewTest : public ::testing::Test {
protected:
    // setLight() is a static switch that outlives a test. ColoursFollowTheLook ends in the light
    // look, so without this reset the tests run after it would start with light colours.
    void TearDown() override { ClientColors::setLight(false); }
};

}  // namespace

TEST_F(LoadErrorViewTest, SaysWhatFailedAndAsksForAnotherTryOnlyThroughItsSignal) {
    LoadErrorView::Options look;
    look.messageName = QStringLiteral("courseAgendaErrorText");
    look.retryName = QStringLiteral("courseAgendaRetry");
    LoadErrorView view(QStringLiteral("Impossibile caricare i corsi"), look);
    view.resize(400, 300);
    view.show();
    QLabel* message = view.findChild<QLabel*>(QStringLiteral("courseAgendaErrorText"));
    // The lookup by name and the accessor must give the same object: the name from the options
    // sits on the message label itself.
    ASSERT_EQ(message, view.messageLabel());
    EXPECT_EQ(message->text(), QStringLiteral("Impossibile caricare i corsi"));
    EXPECT_TRUE(message->wordWrap());
    auto* retry = view.findChild<AppActionButton*>(QStringLiteral("courseAgendaRetry"));
    ASSERT_EQ(retry, view.retryButton());
    EXPECT_EQ(retry->label(), QStringLiteral("Riprova"));
    // Two presses in a row must count 2, so the first may not disable the button or make it
    // swallow the second.
    QSignalSpy asked(&view, &LoadErrorView::retryRequested);
    retry->activate();
    retry->activate();
    EXPECT_EQ(asked.count(), 2) << "each press asks once";
    EXPECT_EQ(message->text(), QStringLiteral("Impossibile caricare i corsi")) << "the view changes nothing by itself";
    // A view whose text comes later (the error's code) shows nothing until then.
    LoadErrorView later(QString(), {});
    // This view is never shown, so isVisible() would be false in both checks. isVisibleTo() asks
    // whether the label would show once its parent does, which is what setMessage() has to change.
    EXPECT_FALSE(later.messageLabel()->isVisibleTo(&later));
    later.setMessage(QStringLiteral("Errore di caricamento [503]"));
    EXPECT_TRUE(later.messageLabel()->isVisibleTo(&later));
    EXPECT_EQ(later.message(), QStringLiteral("Errore di caricamento [503]"));
    // Nothing to try again: a message alone.
    LoadErrorView::Options only;
    only.retryShown = false;
    LoadErrorView empty(QStringLiteral("Nessun orario disponibile per questo giorno"), only);
    // With retryShown off the accessor gives null, so a caller has to check before using it. The
    // search by type also rules out a button that was made and merely hidden.
    EXPECT_EQ(empty.retryButton(), nullptr);
    EXPECT_TRUE(empty.findChildren<AppActionButton*>().isEmpty());
}

TEST_F(LoadErrorViewTest, ColoursFollowTheLook) {
    const struct {
        const char* what;
        QString heading;
        bool dangerMessage;
        // A function, not a stored colour: called again after the switch, it gives the light
        // look's value.
        QColor (*messageInk)();
    } cases[] = {
        {"message alone", QString(), false, &ClientColors::textSecondary},
        {"under a heading", QStringLiteral("Errore nel caricamento"), false, &ClientColors::textTertiary},
        {"in the danger colour", QString(), true, &ClientColors::danger},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before left the light look on; each view must be built dark for the later switch
        // to be a change.
        ClientColors::setLight(false);
        LoadErrorView::Options look;
        look.heading = c.heading;
        look.dangerMessage = c.dangerMessage;
        LoadErrorView view(QStringLiteral("Servizio in manutenzione"), look);
        EXPECT_EQ(view.heading(), c.heading);
        EXPECT_EQ(loadErrorInk(view.messageLabel()), c.messageInk());
        const QColor dark = loadErrorInk(view.messageLabel());
        // No events are processed between the switch and the next read, so an existing view must
        // have its new palette by the time setLight() returns.
        ClientColors::setLight(true);
        EXPECT_EQ(loadErrorInk(view.messageLabel()), c.messageInk()) << "the light look's colour";
        // The danger row is compared with the colour now in force; whether danger differs between
        // the looks is left open.
        if (c.messageInk != &ClientColors::danger) {
            EXPECT_NE(loadErrorInk(view.messageLabel()), dark);
        }
        if (!c.heading.isEmpty()) {
            auto* heading = view.findChild<QLabel*>(QStringLiteral("loadErrorHeading"));
            ASSERT_TRUE(heading);
            EXPECT_EQ(loadErrorInk(heading), ClientColors::textPrimary());
        }
    }
}
