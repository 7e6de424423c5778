#pragma once
// The small buttons of the side-panel lists (notifications, friends): 36 px
// high with corners of radius 10, one glyph in a 36 px square or one text
// in the accent, on a fill of their own or none, and a fill under the
// pointer.
//
// Usage:
//   auto* chat = PanelButton::glyph(AppIcons::message, ink, 18, fill, fill.lighter(115), [] { ... });
//   auto* all = PanelButton::text(AppLang::t("Segna tutte lette"), accent, hoverFill, [] { ... });

#include "icons/app_glyph.h"
#include "widgets/app_button.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class PanelButton final : public KitPressable {
public:
    // A 36 px square with the glyph (`glyphSize` px) in `ink`; `fill` at rest (none: nothing), `hoverFill` under the pointer.
    static PanelButton* glyph(AppGlyph glyph, QColor ink, double glyphSize, std::optional<QColor> fill, QColor hoverFill,
                              std::function<void()> onPressed);
    // The label in `ink`, 13 pt semibold, 10 px of room each side ("label" property: the text).
    static PanelButton* text(const QString& label, QColor ink, QColor hoverFill, std::function<void()> onPressed);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PanelButton(std::function<void()> onPressed, QColor ink, std::optional<QColor> fill, QColor hoverFill);
    std::optional<AppGlyph> m_glyph;
    double m_glyphSize = 20;
    QString m_label;
    QColor m_ink;
    std::optional<QColor> m_fill;
    QColor m_hoverFill;
};
