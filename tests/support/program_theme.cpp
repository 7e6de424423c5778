#include "support/program_theme.h"

#include "config/app_theme.h"

#include <QApplication>

namespace testsupport {

ProgramTheme::ProgramTheme(bool when) {
    if (!when || !qApp) return;
    m_palette = QApplication::palette();
    m_styleSheet = qApp->styleSheet();
    m_font = QApplication::font();
    AppTheme::apply(*qApp);
    m_applied = true;
}

ProgramTheme::~ProgramTheme() {
    if (!m_applied || !qApp) return;
    if (qApp->styleSheet() != m_styleSheet) qApp->setStyleSheet(m_styleSheet);
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

bool ProgramTheme::picturesWanted() { return !qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty(); }

}  // namespace testsupport
