/*
 * Names the icon font's code points once and offers them in two forms: char32_t constants for C++
 * and int properties of a singleton for QML. In QML a property such as Icons.bell yields a number,
 * and Icons.glyph turns it into the one-character text to draw. Category icons take another path,
 * from a text key through the table behind CategoryIcons::entries() to a code point, with the
 * circle as fallback. Nothing here holds changing state. A new glyph for QML needs three matching
 * additions: the constant, the Q_PROPERTY line and the static accessor.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

// The glyphs of the outline icon font (Lucide 0.257.0, font/lucide.ttf) that the application draws, by their
// Lucide names in camelCase ("alert-circle" is alertCircle; "delete", a C++ keyword, is deleteKey). Code that
// draws a glyph names it here; no other file carries a code point.
namespace Glyph {
// The constants run in order of name, and their values rise with them, which makes a misplaced or
// mistyped entry easy to spot. They lie between 0xF10B and 0xF5A4, inside Unicode's Private Use
// Area (U+E000 to U+F8FF), so they carry no meaning of their own and show the intended picture
// only in the icon font.
inline constexpr char32_t alertCircle = 0xF10B;
inline constexpr char32_t alertTriangle = 0xF10D;
inline constexpr char32_t arrowDownToLine = 0xF14B;
// Opposite directions have no fixed distance: arrowLeft to arrowRight is 6, while trendingDown to
// trendingUp is 1. Choose a glyph by its name, not by arithmetic on another.
inline constexpr char32_t arrowLeft = 0xF14F;
inline constexpr char32_t arrowRight = 0xF155;
inline constexpr char32_t arrowUpRight = 0xF167;
inline constexpr char32_t baby = 0xF175;
inline constexpr char32_t barChart3 = 0xF187;
inline constexpr char32_t bell = 0xF19C;
inline constexpr char32_t bookOpen = 0xF1B6;
inline constexpr char32_t bot = 0xF1C0;
inline constexpr char32_t bus = 0xF1CE;
inline constexpr char32_t calendar = 0xF1D2;
inline constexpr char32_t calendarClock = 0xF1D5;
inline constexpr char32_t calendarRange = 0xF1DB;
inline constexpr char32_t camera = 0xF1DF;
inline constexpr char32_t car = 0xF1E5;
inline constexpr char32_t check = 0xF1EE;
inline constexpr char32_t checkCircle = 0xF1F0;
// The digit is part of the glyph's name. This is a separate glyph from checkCircle, not a
// replacement for it, and the two values are not interchangeable.
inline constexpr char32_t checkCircle2 = 0xF1F1;
inline constexpr char32_t chevronDown = 0xF1F5;
inline constexpr char32_t chevronRight = 0xF1FB;
// Besides being an icon of its own, this is the fallback for unknown category keys through
// circleCodePoint, so a change here also changes what those categories show.
inline constexpr char32_t circle = 0xF20B;
inline constexpr char32_t clipboardCheck = 0xF219;
inline constexpr char32_t cloud = 0xF22E;
// The "off" form lies 8 above cloud, whereas eyeOff and zapOff lie just 1 above their partners, so
// a toggle has to name both constants.
inline constexpr char32_t cloudOff = 0xF236;
// Also the first row of the category table. The table spells its key as a separate string, so
// renaming this constant would leave the key "coffee" as it is.
inline constexpr char32_t coffee = 0xF243;
inline constexpr char32_t cog = 0xF244;
inline constexpr char32_t coins = 0xF245;
// The property and the accessor in Icons carry this same changed name, so QML writes
// Icons.deleteKey.
inline constexpr char32_t deleteKey = 0xF26E;
inline constexpr char32_t dog = 0xF281;
inline constexpr char32_t dumbbell = 0xF28D;
inline constexpr char32_t edit2 = 0xF291;
inline constexpr char32_t externalLink = 0xF29B;
inline constexpr char32_t eye = 0xF29C;
inline constexpr char32_t eyeOff = 0xF29D;
inline constexpr char32_t fileDown = 0xF2B8;
inline constexpr char32_t fingerprint = 0xF2E2;
inline constexpr char32_t focus = 0xF2F5;
inline constexpr char32_t folderOpen = 0xF30A;
// The category key for this glyph includes the digit: "gamepad2" finds it, while "gamepad" falls
// back to the circle.
inline constexpr char32_t gamepad2 = 0xF326;
inline constexpr char32_t gift = 0xF32C;
inline constexpr char32_t globe = 0xF33A;
inline constexpr char32_t heart = 0xF354;
inline constexpr char32_t heartPulse = 0xF358;
inline constexpr char32_t helpCircle = 0xF359;
inline constexpr char32_t history = 0xF35D;
inline constexpr char32_t home = 0xF35E;
inline constexpr char32_t image = 0xF365;
inline constexpr char32_t info = 0xF36E;
// Sorted as "key-round", which puts it ahead of "keyboard" in both name and value.
inline constexpr char32_t keyRound = 0xF377;
inline constexpr char32_t keyboard = 0xF379;
inline constexpr char32_t laptop = 0xF382;
inline constexpr char32_t layoutGrid = 0xF38A;
inline constexpr char32_t layoutList = 0xF38B;
inline constexpr char32_t lock = 0xF3AE;
inline constexpr char32_t logOut = 0xF3B0;
inline constexpr char32_t mail = 0xF3B4;
inline constexpr char32_t maximize2 = 0xF3C4;
inline constexpr char32_t mic = 0xF3D2;
inline constexpr char32_t moon = 0xF3EB;
inline constexpr char32_t moreVertical = 0xF3EE;
inline constexpr char32_t palette = 0xF41F;
// Close comes before open because the list is alphabetical. The pair lies 2 apart, at 0xF42A and
// 0xF42C.
inline constexpr char32_t panelRightClose = 0xF42A;
inline constexpr char32_t panelRightOpen = 0xF42C;
inline constexpr char32_t paperclip = 0xF431;
inline constexpr char32_t pencil = 0xF43D;
inline constexpr char32_t percent = 0xF43E;
inline constexpr char32_t pieChart = 0xF44B;
inline constexpr char32_t piggyBank = 0xF44C;
inline constexpr char32_t plane = 0xF454;
inline constexpr char32_t plus = 0xF45E;
inline constexpr char32_t receipt = 0xF477;
inline constexpr char32_t refreshCw = 0xF480;
inline constexpr char32_t scanLine = 0xF4A4;
inline constexpr char32_t scissors = 0xF4A8;
inline constexpr char32_t search = 0xF4AD;
inline constexpr char32_t send = 0xF4B2;
inline constexpr char32_t share2 = 0xF4BD;
inline constexpr char32_t shieldCheck = 0xF4C1;
inline constexpr char32_t shoppingBag = 0xF4C7;
inline constexpr char32_t smartphone = 0xF4DD;
inline constexpr char32_t sparkles = 0xF4E8;
inline constexpr char32_t square = 0xF4F2;
inline constexpr char32_t star = 0xF500;
inline constexpr char32_t stickyNote = 0xF507;
inline constexpr char32_t sun = 0xF50F;
inline constexpr char32_t tag = 0xF521;
inline constexpr char32_t target = 0xF528;
inline constexpr char32_t trash2 = 0xF546;
inline constexpr char32_t trendingDown = 0xF54B;
inline constexpr char32_t trendingUp = 0xF54C;
inline constexpr char32_t trophy = 0xF54E;
inline constexpr char32_t tv = 0xF550;
inline constexpr char32_t user = 0xF564;
inline constexpr char32_t utensils = 0xF576;
inline constexpr char32_t wallet = 0xF588;
inline constexpr char32_t x = 0xF59E;
inline constexpr char32_t xCircle = 0xF59F;
inline constexpr char32_t zap = 0xF5A3;
// The highest value in the list, 62884 in decimal. It fits in one UTF-16 unit, so the text made
// from any of these constants is a QString of length 1.
inline constexpr char32_t zapOff = 0xF5A4;
} // namespace Glyph

// The category icon table: icon keys to glyphs, in the order the new-category sheet offers them.
namespace CategoryIcons {
// One row of the category table. The rows are written as brace lists of key and code point, so the
// order of these two members matters.
struct Entry
{
    // Matched by exact, case-sensitive comparison: "shoppingBag" finds its row, "shoppingbag" does
    // not. Keys should stay unique, because the lookup stops at the first match.
    QString key;
    // Kept as char32_t, the type QString::fromUcs4 reads, so the C++ path needs no conversion; the
    // int form exists only for QML.
    char32_t codePoint;
};
// The 22 entries, in order.
const QList<Entry> &entries();
// The code point for a key (compared exactly); the circle for unknown keys.
char32_t codePoint(QStringView key);
// The code point as a one-glyph text for the icon font.
QString glyph(QStringView key);
// The table also has a "circle" row with this value, so a result equal to it does not tell whether
// the key was known.
inline constexpr char32_t circleCodePoint = Glyph::circle;
} // namespace CategoryIcons

// Glyphs for QML: every glyph of `Glyph` as a constant (`Icons.bot`), the one-glyph text of a code point and
// the category icons by key.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList categoryKeys READ categoryKeys CONSTANT)
    Q_PROPERTY(int alertCircle READ alertCircle CONSTANT)
    Q_PROPERTY(int alertTriangle READ alertTriangle CONSTANT)
    Q_PROPERTY(int arrowDownToLine READ arrowDownToLine CONSTANT)
    Q_PROPERTY(int arrowLeft READ arrowLeft CONSTANT)
    Q_PROPERTY(int arrowRight READ arrowRight CONSTANT)
    Q_PROPERTY(int arrowUpRight READ arrowUpRight CONSTANT)
    Q_PROPERTY(int baby READ baby CONSTANT)
    Q_PROPERTY(int barChart3 READ barChart3 CONSTANT)
    Q_PROPERTY(int bell READ bell CONSTANT)
    Q_PROPERTY(int bookOpen READ bookOpen CONSTANT)
    Q_PROPERTY(int bot READ bot CONSTANT)
    Q_PROPERTY(int bus READ bus CONSTANT)
    Q_PROPERTY(int calendar READ calendar CONSTANT)
    Q_PROPERTY(int calendarClock READ calendarClock CONSTANT)
    Q_PROPERTY(int calendarRange READ calendarRange CONSTANT)
    Q_PROPERTY(int camera READ camera CONSTANT)
    Q_PROPERTY(int car READ car CONSTANT)
    Q_PROPERTY(int check READ check CONSTANT)
    Q_PROPERTY(int checkCircle READ checkCircle CONSTANT)
    Q_PROPERTY(int checkCircle2 READ checkCircle2 CONSTANT)
    Q_PROPERTY(int chevronDown READ chevronDown CONSTANT)
    Q_PROPERTY(int chevronRight READ chevronRight CONSTANT)
    Q_PROPERTY(int circle READ circle CONSTANT)
    Q_PROPERTY(int clipboardCheck READ clipboardCheck CONSTANT)
    Q_PROPERTY(int cloud READ cloud CONSTANT)
    Q_PROPERTY(int cloudOff READ cloudOff CONSTANT)
    Q_PROPERTY(int coffee READ coffee CONSTANT)
    Q_PROPERTY(int cog READ cog CONSTANT)
    Q_PROPERTY(int coins READ coins CONSTANT)
    Q_PROPERTY(int deleteKey READ deleteKey CONSTANT)
    Q_PROPERTY(int dog READ dog CONSTANT)
    Q_PROPERTY(int dumbbell READ dumbbell CONSTANT)
    Q_PROPERTY(int edit2 READ edit2 CONSTANT)
    Q_PROPERTY(int externalLink READ externalLink CONSTANT)
    Q_PROPERTY(int eye READ eye CONSTANT)
    Q_PROPERTY(int eyeOff READ eyeOff CONSTANT)
    Q_PROPERTY(int fileDown READ fileDown CONSTANT)
    Q_PROPERTY(int fingerprint READ fingerprint CONSTANT)
    Q_PROPERTY(int focus READ focus CONSTANT)
    Q_PROPERTY(int folderOpen READ folderOpen CONSTANT)
    Q_PROPERTY(int gamepad2 READ gamepad2 CONSTANT)
    Q_PROPERTY(int gift READ gift CONSTANT)
    Q_PROPERTY(int globe READ globe CONSTANT)
    Q_PROPERTY(int heart READ heart CONSTANT)
    Q_PROPERTY(int heartPulse READ heartPulse CONSTANT)
    Q_PROPERTY(int helpCircle READ helpCircle CONSTANT)
    Q_PROPERTY(int history READ history CONSTANT)
    Q_PROPERTY(int home READ home CONSTANT)
    Q_PROPERTY(int image READ image CONSTANT)
    Q_PROPERTY(int info READ info CONSTANT)
    Q_PROPERTY(int keyRound READ keyRound CONSTANT)
    Q_PROPERTY(int keyboard READ keyboard CONSTANT)
    Q_PROPERTY(int laptop READ laptop CONSTANT)
    Q_PROPERTY(int layoutGrid READ layoutGrid CONSTANT)
    Q_PROPERTY(int layoutList READ layoutList CONSTANT)
    Q_PROPERTY(int lock READ lock CONSTANT)
    Q_PROPERTY(int logOut READ logOut CONSTANT)
    Q_PROPERTY(int mail READ mail CONSTANT)
    Q_PROPERTY(int maximize2 READ maximize2 CONSTANT)
    Q_PROPERTY(int mic READ mic CONSTANT)
    Q_PROPERTY(int moon READ moon CONSTANT)
    Q_PROPERTY(int moreVertical READ moreVertical CONSTANT)
    Q_PROPERTY(int palette READ palette CONSTANT)
    Q_PROPERTY(int panelRightClose READ panelRightClose CONSTANT)
    Q_PROPERTY(int panelRightOpen READ panelRightOpen CONSTANT)
    Q_PROPERTY(int paperclip READ paperclip CONSTANT)
    Q_PROPERTY(int pencil READ pencil CONSTANT)
    Q_PROPERTY(int percent READ percent CONSTANT)
    Q_PROPERTY(int pieChart READ pieChart CONSTANT)
    Q_PROPERTY(int piggyBank READ piggyBank CONSTANT)
    Q_PROPERTY(int plane READ plane CONSTANT)
    Q_PROPERTY(int plus READ plus CONSTANT)
    Q_PROPERTY(int receipt READ receipt CONSTANT)
    Q_PROPERTY(int refreshCw READ refreshCw CONSTANT)
    Q_PROPERTY(int scanLine READ scanLine CONSTANT)
    Q_PROPERTY(int scissors READ scissors CONSTANT)
    Q_PROPERTY(int search READ search CONSTANT)
    Q_PROPERTY(int send READ send CONSTANT)
    Q_PROPERTY(int share2 READ share2 CONSTANT)
    Q_PROPERTY(int shieldCheck READ shieldCheck CONSTANT)
    Q_PROPERTY(int shoppingBag READ shoppingBag CONSTANT)
    Q_PROPERTY(int smartphone READ smartphone CONSTANT)
    Q_PROPERTY(int sparkles READ sparkles CONSTANT)
    Q_PROPERTY(int square READ square CONSTANT)
    Q_PROPERTY(int star READ star CONSTANT)
    Q_PROPERTY(int stickyNote READ stickyNote CONSTANT)
    Q_PROPERTY(int sun READ sun CONSTANT)
    Q_PROPERTY(int tag READ tag CONSTANT)
    Q_PROPERTY(int target READ target CONSTANT)
    Q_PROPERTY(int trash2 READ trash2 CONSTANT)
    Q_PROPERTY(int trendingDown READ trendingDown CONSTANT)
    Q_PROPERTY(int trendingUp READ trendingUp CONSTANT)
    Q_PROPERTY(int trophy READ trophy CONSTANT)
    Q_PROPERTY(int tv READ tv CONSTANT)
    Q_PROPERTY(int user READ user CONSTANT)
    Q_PROPERTY(int utensils READ utensils CONSTANT)
    Q_PROPERTY(int wallet READ wallet CONSTANT)
    Q_PROPERTY(int x READ x CONSTANT)
    Q_PROPERTY(int xCircle READ xCircle CONSTANT)
    Q_PROPERTY(int zap READ zap CONSTANT)
    Q_PROPERTY(int zapOff READ zapOff CONSTANT)
public:
    using QObject::QObject;
    // The one-glyph text of a code point.
    Q_INVOKABLE static QString glyph(int codePoint);
    // The code point of a category-icon key; the circle for unknown keys.
    Q_INVOKABLE static int categoryCodePoint(const QString &key);
    // The one-glyph text of a category-icon key.
    Q_INVOKABLE static QString categoryGlyph(const QString &key);
    // The 22 keys in their order.
    static QStringList categoryKeys();

    // A Q_PROPERTY reads through a member function, so each constant has an accessor here. The
    // accessors are static because they use no object state, which also lets C++ call them without
    // an instance.
    static int alertCircle() { return int(Glyph::alertCircle); }
    // The accessor alone is not visible to QML, as it is neither invokable nor a slot; the
    // Q_PROPERTY of the same name exposes it. The reverse slip, a property without its accessor,
    // fails to compile.
    static int alertTriangle() { return int(Glyph::alertTriangle); }
    // The cast to int is lossless, since even the largest constant is far below the int limit. QML
    // receives the value as a plain number.
    static int arrowDownToLine() { return int(Glyph::arrowDownToLine); }
    static int arrowLeft() { return int(Glyph::arrowLeft); }
    static int arrowRight() { return int(Glyph::arrowRight); }
    static int arrowUpRight() { return int(Glyph::arrowUpRight); }
    static int baby() { return int(Glyph::baby); }
    static int barChart3() { return int(Glyph::barChart3); }
    static int bell() { return int(Glyph::bell); }
    static int bookOpen() { return int(Glyph::bookOpen); }
    // Icons.bot yields 61888, which is 0xF1C0, and Icons.glyph(61888) returns the text holding
    // that one character.
    static int bot() { return int(Glyph::bot); }
    static int bus() { return int(Glyph::bus); }
    static int calendar() { return int(Glyph::calendar); }
    static int calendarClock() { return int(Glyph::calendarClock); }
    static int calendarRange() { return int(Glyph::calendarRange); }
    static int camera() { return int(Glyph::camera); }
    // This and categoryCodePoint("car") give the same 61925, because the table refers to the same
    // constant.
    static int car() { return int(Glyph::car); }
    static int check() { return int(Glyph::check); }
    static int checkCircle() { return int(Glyph::checkCircle); }
    static int checkCircle2() { return int(Glyph::checkCircle2); }
    static int chevronDown() { return int(Glyph::chevronDown); }
    static int chevronRight() { return int(Glyph::chevronRight); }
    // Gives 61963, the same number categoryCodePoint returns for an unknown key.
    static int circle() { return int(Glyph::circle); }
    static int clipboardCheck() { return int(Glyph::clipboardCheck); }
    static int cloud() { return int(Glyph::cloud); }
    static int cloudOff() { return int(Glyph::cloudOff); }
    static int coffee() { return int(Glyph::coffee); }
    static int cog() { return int(Glyph::cog); }
    static int coins() { return int(Glyph::coins); }
    // The shortened name "delete" could not be used for this function, as it is a reserved word in
    // C++.
    static int deleteKey() { return int(Glyph::deleteKey); }
    static int dog() { return int(Glyph::dog); }
    static int dumbbell() { return int(Glyph::dumbbell); }
    static int edit2() { return int(Glyph::edit2); }
    static int externalLink() { return int(Glyph::externalLink); }
    static int eye() { return int(Glyph::eye); }
    // A binding that switches between eye and eyeOff reads two constant properties, so it updates
    // only when its own condition changes, never because of the glyphs.
    static int eyeOff() { return int(Glyph::eyeOff); }
    static int fileDown() { return int(Glyph::fileDown); }
    static int fingerprint() { return int(Glyph::fingerprint); }
    static int focus() { return int(Glyph::focus); }
    static int folderOpen() { return int(Glyph::folderOpen); }
    static int gamepad2() { return int(Glyph::gamepad2); }
    static int gift() { return int(Glyph::gift); }
    static int globe() { return int(Glyph::globe); }
    static int heart() { return int(Glyph::heart); }
    static int heartPulse() { return int(Glyph::heartPulse); }
    static int helpCircle() { return int(Glyph::helpCircle); }
    static int history() { return int(Glyph::history); }
    // The Glyph:: prefix is needed in all these bodies. Inside the class the bare name would find
    // the accessor itself, not the constant.
    static int home() { return int(Glyph::home); }
    static int image() { return int(Glyph::image); }
    static int info() { return int(Glyph::info); }
    static int keyRound() { return int(Glyph::keyRound); }
    static int keyboard() { return int(Glyph::keyboard); }
    static int laptop() { return int(Glyph::laptop); }
    static int layoutGrid() { return int(Glyph::layoutGrid); }
    static int layoutList() { return int(Glyph::layoutList); }
    static int lock() { return int(Glyph::lock); }
    static int logOut() { return int(Glyph::logOut); }
    static int mail() { return int(Glyph::mail); }
    static int maximize2() { return int(Glyph::maximize2); }
    static int mic() { return int(Glyph::mic); }
    static int moon() { return int(Glyph::moon); }
    static int moreVertical() { return int(Glyph::moreVertical); }
    static int palette() { return int(Glyph::palette); }
    static int panelRightClose() { return int(Glyph::panelRightClose); }
    static int panelRightOpen() { return int(Glyph::panelRightOpen); }
    static int paperclip() { return int(Glyph::paperclip); }
    static int pencil() { return int(Glyph::pencil); }
    static int percent() { return int(Glyph::percent); }
    static int pieChart() { return int(Glyph::pieChart); }
    // The properties cover the category glyphs as well, so QML can draw one directly without going
    // through its key.
    static int piggyBank() { return int(Glyph::piggyBank); }
    static int plane() { return int(Glyph::plane); }
    static int plus() { return int(Glyph::plus); }
    static int receipt() { return int(Glyph::receipt); }
    static int refreshCw() { return int(Glyph::refreshCw); }
    static int scanLine() { return int(Glyph::scanLine); }
    static int scissors() { return int(Glyph::scissors); }
    static int search() { return int(Glyph::search); }
    static int send() { return int(Glyph::send); }
    static int share2() { return int(Glyph::share2); }
    static int shieldCheck() { return int(Glyph::shieldCheck); }
    static int shoppingBag() { return int(Glyph::shoppingBag); }
    static int smartphone() { return int(Glyph::smartphone); }
    static int sparkles() { return int(Glyph::sparkles); }
    static int square() { return int(Glyph::square); }
    static int star() { return int(Glyph::star); }
    static int stickyNote() { return int(Glyph::stickyNote); }
    static int sun() { return int(Glyph::sun); }
    static int tag() { return int(Glyph::tag); }
    static int target() { return int(Glyph::target); }
    static int trash2() { return int(Glyph::trash2); }
    static int trendingDown() { return int(Glyph::trendingDown); }
    // Must name the same constant as its property promises. Swapping it with trendingDown would
    // still compile and would show only as a wrong picture.
    static int trendingUp() { return int(Glyph::trendingUp); }
    static int trophy() { return int(Glyph::trophy); }
    static int tv() { return int(Glyph::tv); }
    static int user() { return int(Glyph::user); }
    static int utensils() { return int(Glyph::utensils); }
    static int wallet() { return int(Glyph::wallet); }
    // Icons derives from QObject and not from QQuickItem, so this property does not collide with
    // an item's horizontal position.
    static int x() { return int(Glyph::x); }
    static int xCircle() { return int(Glyph::xCircle); }
    static int zap() { return int(Glyph::zap); }
    // The accessors follow the order of the constants and the properties, so the three lists can
    // be compared line by line when a glyph is added or removed.
    static int zapOff() { return int(Glyph::zapOff); }
};
