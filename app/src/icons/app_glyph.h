#pragma once
// Glyphs of the app's icon fonts, named by (family, code point). The fonts
// themselves are not shipped: each glyph is drawn from the icon set of
// IconLibrary chosen by its meaning. A glyph without a drawing draws nothing.

#include <QColor>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

struct AppGlyph {
    QLatin1String family;
    char32_t codePoint = 0;

    bool isNull() const { return family.isEmpty() || codePoint == 0; }
    bool operator==(const AppGlyph& o) const { return family == o.family && codePoint == o.codePoint; }
};

namespace glyph_fonts {
inline constexpr QLatin1String iconsax{"Iconsax"};
inline constexpr QLatin1String iconsaxActions{"IconsaxActions"};
inline constexpr QLatin1String iconsaxLogin{"IconsaxLogin"};
inline constexpr QLatin1String iconsaxCommunity{"IconsaxCommunity"};
inline constexpr QLatin1String iconsaxNav{"IconsaxNav"};
inline constexpr QLatin1String v2{"IconsaxV2"};
inline constexpr QLatin1String v3{"IconsaxV3"};
inline constexpr QLatin1String v4{"IconsaxV4"};
inline constexpr QLatin1String v5{"IconsaxV5"};
inline constexpr QLatin1String v6{"IconsaxV6"};
inline constexpr QLatin1String v7{"IconsaxV7"};
}  // namespace glyph_fonts

// The set icon that draws a glyph; empty when the glyph has no drawing of
// its own (unknown, or a secondary layer of a drawing split into layers).
QString glyphIconName(const AppGlyph& glyph);
// True when the glyph is one the app knows (even if it draws nothing alone).
bool isKnownGlyph(const AppGlyph& glyph);
// Draws the glyph tinted with `color` centred in `box`; false when nothing was drawn.
bool paintGlyph(QPainter& painter, const QRectF& box, const AppGlyph& glyph, const QColor& color);

// Navigation bar and sidebar glyphs.
namespace NavIcons {
inline constexpr AppGlyph home{glyph_fonts::iconsaxNav, 0xF0201};
inline constexpr AppGlyph salad{glyph_fonts::iconsaxNav, 0xF0202};
inline constexpr AppGlyph search{glyph_fonts::iconsaxNav, 0xF501F};
inline constexpr AppGlyph user{glyph_fonts::iconsaxNav, 0xF0203};
inline constexpr AppGlyph pencil{glyph_fonts::iconsaxNav, 0xF1374};
inline constexpr AppGlyph community{glyph_fonts::iconsaxNav, 0xF0204};
inline constexpr AppGlyph arrowUp{glyph_fonts::iconsaxNav, 0xF0205};   // the quick actions' button
inline constexpr AppGlyph bug{glyph_fonts::iconsaxNav, 0xF0206};       // report a problem
inline constexpr AppGlyph logout{glyph_fonts::iconsaxNav, 0xF0207};    // sign out
inline constexpr AppGlyph dashboard{glyph_fonts::iconsaxNav, 0xF0208}; // consoles' overview
inline constexpr AppGlyph crm{glyph_fonts::iconsaxNav, 0xF0209};       // client pipelines
inline constexpr AppGlyph building{glyph_fonts::iconsaxNav, 0xF020A};  // facilities
inline constexpr AppGlyph courses{glyph_fonts::iconsaxNav, 0xF020B};   // courses and lessons
inline constexpr AppGlyph documents{glyph_fonts::iconsaxNav, 0xF020C}; // documents desk
inline constexpr AppGlyph agenda{glyph_fonts::iconsaxNav, 0xF020D};    // schedule
inline constexpr AppGlyph plans{glyph_fonts::iconsaxNav, 0xF020E};     // workout plans
}  // namespace NavIcons

// Sign-in page glyphs.
namespace LoginIcons {
inline constexpr AppGlyph email{glyph_fonts::iconsaxLogin, 0xF0301};
inline constexpr AppGlyph passwordCheck{glyph_fonts::iconsaxLogin, 0xF0302};
inline constexpr AppGlyph getKey{glyph_fonts::iconsaxLogin, 0xF0303};
}  // namespace LoginIcons

// Streak flame and community glyphs.
namespace CommunityIcons {
inline constexpr AppGlyph fire{glyph_fonts::iconsaxCommunity, 0xF0401};
inline constexpr AppGlyph fireFilled{glyph_fonts::iconsaxCommunity, 0xF0402};
inline constexpr AppGlyph archiveAdd{glyph_fonts::iconsaxCommunity, 0xF0403};
inline constexpr AppGlyph messageText{glyph_fonts::iconsaxCommunity, 0xF0404};
}  // namespace CommunityIcons

// The app's own icon packs, named by meaning (fonts IconsaxV2 … IconsaxV7).
namespace AppIcons {
using namespace glyph_fonts;
// Listed first in the icon gallery.
inline constexpr AppGlyph folder{v6, 0xF0101};
inline constexpr AppGlyph archiveBook{v6, 0xF0102};
inline constexpr AppGlyph cardEdit{v2, 0xF1266};
inline constexpr AppGlyph userAdd{v2, 0xF429D};
inline constexpr AppGlyph trash{v2, 0xFD328};
inline constexpr AppGlyph camera{v2, 0xFC18B};
inline constexpr AppGlyph video{v2, 0xF86AE};
inline constexpr AppGlyph rowVertical{v6, 0xF0103};
inline constexpr AppGlyph croissant{v2, 0xF8C63};  // breakfast; emoji picker title
inline constexpr AppGlyph cookie{v2, 0xF9070};     // afternoon snack; dairy and eggs
inline constexpr AppGlyph salad{v2, 0xF85B4};      // diet, lunch, vegetables
inline constexpr AppGlyph foodScale{v6, 0xF0104};
inline constexpr AppGlyph arrowBack{v7, 0xF2250};
inline constexpr AppGlyph arrowForward{v7, 0xF3782};  // "see more" links
inline constexpr AppGlyph copy{v6, 0xF0105};
inline constexpr AppGlyph terminal{v6, 0xF0106};
inline constexpr AppGlyph cloudWarning{v6, 0xF0107};
inline constexpr AppGlyph quickAccess{v6, 0xF0108};
inline constexpr AppGlyph eye{v6, 0xF0109};
inline constexpr AppGlyph folderOpen{v6, 0xF010A};
inline constexpr AppGlyph folderMinus{v6, 0xF010B};
inline constexpr AppGlyph shoppingCart{v6, 0xF010C};  // shopping lists
inline constexpr AppGlyph planActive{v6, 0xF010D};    // the plan being followed
inline constexpr AppGlyph planSaved{v6, 0xF010E};     // a saved plan
inline constexpr AppGlyph save{v6, 0xF010F};          // save a form
inline constexpr AppGlyph receiptText{v2, 0xF9FC6};  // receipts, plans, payment received
// Documents, actions and food (IconsaxV2).
inline constexpr AppGlyph update{v2, 0xFF20B};  // update available; save image
inline constexpr AppGlyph warning{v2, 0xFC28B};
inline constexpr AppGlyph tickCircle{v2, 0xFB61F};  // done, chosen, approved
inline constexpr AppGlyph close{v2, 0xFB39C};
inline constexpr AppGlyph search{v2, 0xF501F};
inline constexpr AppGlyph profile{v2, 0xF067D};  // account, contact card, welcome
inline constexpr AppGlyph users{v2, 0xF24B0};    // friends, members, team
inline constexpr AppGlyph palette{v2, 0xF2AF6};
inline constexpr AppGlyph documentPdf{v2, 0xF3ADB};
inline constexpr AppGlyph dinner{v2, 0xF4479};  // dinner; animal proteins
inline constexpr AppGlyph gallery{v2, 0xF621F};  // photos, image placeholder
inline constexpr AppGlyph document{v2, 0xF8BFA};
inline constexpr AppGlyph special{v2, 0xFA1FD};
inline constexpr AppGlyph award{v2, 0xFA4D4};  // certificate approved, achievement
inline constexpr AppGlyph documentText{v2, 0xFA8DB};  // certificates, fiscal data, health profile
inline constexpr AppGlyph setting{v2, 0xFAD43};
inline constexpr AppGlyph shieldLock{v2, 0xFAD90};  // consents, credentials, access denied
inline constexpr AppGlyph layoutOverlay{v2, 0xFBA29};
inline constexpr AppGlyph morningSnack{v2, 0xFBEB6};  // morning snack; good fats
inline constexpr AppGlyph wallet{v2, 0xFCA20};  // payments
inline constexpr AppGlyph layoutSideBySide{v2, 0xFCEAD};
inline constexpr AppGlyph pen{v2, 0xFE04B};  // new post, pens
inline constexpr AppGlyph grains{v2, 0xFEECE};
// Calendars, gym and community (IconsaxV3).
inline constexpr AppGlyph message{v3, 0xF1365};
inline constexpr AppGlyph attention{v3, 0xF175C};  // pending, grace warning
inline constexpr AppGlyph ptPack{v3, 0xF1B54};
inline constexpr AppGlyph health{v3, 0xF2EEA};
inline constexpr AppGlyph database{v3, 0xF3D4C};
inline constexpr AppGlyph calendar{v3, 0xF465B};
inline constexpr AppGlyph bodyComposition{v3, 0xF49C4};
inline constexpr AppGlyph poll{v3, 0xF5C80};
inline constexpr AppGlyph calendarPending{v3, 0xF6039};  // pending appointments, shifts
inline constexpr AppGlyph offer{v3, 0xF8E79};
inline constexpr AppGlyph weight{v3, 0xF98BD};  // body weight, metrics
inline constexpr AppGlyph activity{v3, 0xF98C9};
inline constexpr AppGlyph fruit{v3, 0xFB0E5};
inline constexpr AppGlyph mention{v3, 0xFB5A0};
inline constexpr AppGlyph security{v3, 0xFBE9B};
inline constexpr AppGlyph like{v3, 0xFE078};
inline constexpr AppGlyph megaphone{v3, 0xFE475};  // feedback, promos, empty notifications
inline constexpr AppGlyph workout{v3, 0xFF32F};
// IconsaxV4.
inline constexpr AppGlyph accessGate{v4, 0xF8C43};  // turnstile and showers
inline constexpr AppGlyph qrCode{v4, 0xFE007};
// IconsaxV5.
inline constexpr AppGlyph notificationSettings{v5, 0xF02BD};
inline constexpr AppGlyph language{v5, 0xF1686};
inline constexpr AppGlyph subscriptions{v5, 0xF1CEB};
inline constexpr AppGlyph play{v5, 0xF3667};
inline constexpr AppGlyph pin{v5, 0xF54DE};
inline constexpr AppGlyph circle{v5, 0xF6A58};  // not chosen, unchecked; voice note playing
inline constexpr AppGlyph plantProtein{v5, 0xFC1F8};
// IconsaxV6.
inline constexpr AppGlyph display{v6, 0xF94A8};
// Arrows (IconsaxV7).
inline constexpr AppGlyph chevronDown{v7, 0xF7ADD};
inline constexpr AppGlyph chevronUp{v7, 0xFB0B1};
inline constexpr AppGlyph chevronRight{v7, 0xF94EE};
inline constexpr AppGlyph hideColumn{v7, 0xF7D6F};
inline constexpr AppGlyph redo{v7, 0xF86C7};  // drawn mirrored for undo
inline constexpr AppGlyph add{v7, 0xFC796};
inline constexpr AppGlyph addCircle{v7, 0xFD55D};

struct Entry {
    const char* name;
    AppGlyph glyph;
};
// Every constant above with its name, in gallery order.
const QList<Entry>& entries();
}  // namespace AppIcons

// A glyph drawn at size x size in a colour.
class AppGlyphIcon : public QWidget {
public:
    explicit AppGlyphIcon(AppGlyph glyph, double size = 24, QColor color = Qt::black, QWidget* parent = nullptr);
    AppGlyph glyph() const { return m_glyph; }
    void setGlyph(AppGlyph glyph);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    double iconSize() const { return m_size; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppGlyph m_glyph;
    double m_size;
    QColor m_color;
};

// The maximise control's icon: nine IconsaxV5 layers of one drawing.
class MaximizeFrameIcon : public QWidget {
public:
    explicit MaximizeFrameIcon(double size = 24, QColor color = Qt::black, QWidget* parent = nullptr);
    static const QList<AppGlyph>& layers();
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_size;
    QColor m_color;
};
