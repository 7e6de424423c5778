/*
 * Builds a column with a divider (line, word, line) above the Apple button, whose icon is tinted
 * to match its label. The constructor creates the button first and then passes its loading flag to
 * setLoading(), which is also the way to change that state later. Loading is held as the presence
 * or absence of the button's action, so there is no separate flag to keep in step.
 */
#include "screens/auth/social_sign_in_buttons.h"

#include "icons/icon_library.h"
#include "platform/social_sign_in.h"
#include "screens/auth/apple_sign_in.h"
#include "screens/auth/auth_frame.h"
#include "widgets/layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QFrame* socialDividerLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    // The line takes the secondary text colour at a quarter of full opacity, so it follows the
    // theme and stays fainter than the word.
    QColor ink = authkit::secondaryColor();
    ink.setAlphaF(0.25);
    pal.setColor(QPalette::Window, ink);
    line->setPalette(pal);
    return line;
}

// The Apple logo drawn 18 by 18 in the button's content colour.
QIcon appleLogoIcon(const QColor& color) {
    const QImage image = IconLibrary::renderTinted(IconLibrary::setIconPath(SocialSignInButtons::appleLogoName), 18, color, 2.0);
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

SocialSignInButtons::SocialSignInButtons(core::ProviderContainer& container, bool loading, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* word = ui::text(QStringLiteral("oppure"), ui::TextStyle::of(13, 500, authkit::secondaryColor()), this);
    word->setObjectName(QStringLiteral("socialDividerWord"));
    // The word takes its own width and the two lines share the rest equally, so it sits in the middle.
    word->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    word->setAlignment(Qt::AlignCenter);
    QFrame* left = socialDividerLine(this);
    QFrame* right = socialDividerLine(this);
    left->setObjectName(QStringLiteral("socialDividerLine"));
    right->setObjectName(QStringLiteral("socialDividerLine"));
    auto* divider = ui::hbox({left, ui::gap(12), word, ui::gap(12), right});
    divider->setStretchFactor(left, 1);
    divider->setStretchFactor(right, 1);
    divider->setAlignment(word, Qt::AlignVCenter);
    m_apple = new AuthButton(QStringLiteral("Continua con Apple"), AuthButtonVariant::light, 46, this);
    m_apple->setObjectName(QStringLiteral("appleSignIn"));
    // The tint is read from the button itself, so the button has to exist before its icon is
    // drawn.
    m_apple->setLeadingIcon(appleLogoIcon(m_apple->contentColor()));
    auto* column = ui::vbox({divider, ui::gap(16), m_apple});
    setLayout(column);
    // This comes last because setLoading() uses m_apple without a null check.
    setLoading(loading);
}

void SocialSignInButtons::setLoading(bool loading) {
    // No spinner: the button only loses its action while the session loads.
    if (loading) {
        // An empty action replaces the earlier one, so a press during loading starts no second
        // sign-in.
        m_apple->setAction({});
    } else {
        m_apple->setAction([this] { signInWithApple(this, m_container); });
    }
}
