/*
 * Puts the program's look on the running application and takes it off again: the constructor notes
 * palette, style name and font before AppTheme::apply changes them, and the destructor acts only
 * if that happened.
 */
#include "support/program_theme.h"

#include "config/app_theme.h"

#include "config/app_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace testsupport {

ProgramTheme::ProgramTheme(bool when) {
    if (!when || !qApp) return;
    m_palette = QApplication::palette();
    m_styleName = qobject_cast<AppStyle*>(QApplication::style()) ? QString() : QApplication::style()->name();
    m_font = QApplication::font();
    AppTheme::apply(*qApp);
    m_applied = true;
}

ProgramTheme::~ProgramTheme() {
    if (!m_applied || !qApp) return;
    if (!m_styleName.isEmpty()) QApplication::setStyle(QStyleFactory::create(m_styleName));
    // Comes after the style, because setStyle resets the palette.
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

bool ProgramTheme::picturesWanted() { return !qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty(); }

}  // namespace testsupport
