/*
 * Holds a constant table of packed colours and the arithmetic on colour-role records. forPalette
 * turns one table row into a record, and fallback is the same lookup with fixed arguments. The
 * record form of lerp blends two records role by role through one channel helper, while onPrimary
 * picks its answer from relativeLuminance. No function keeps state, so calls need no particular
 * order.
 */
#include "core/theme/app_colors.h"

#include <cmath>

namespace {

// Rows of kSets fill these fields by position and all share one type, so a reordered field would
// move colours into another role without a compile error.
struct RawSet
{
    QRgb primary, primaryDark, primaryContainer, background, surface, border, textPrimary, textSecondary, expense,
        income, warning;
};

// Indexed [palette][0 = light, 1 = dark].
constexpr RawSet kSets[6][2] = {
    {{0xFF6D5E0F, 0xFF534600, 0xFFF8E287, 0xFFFFF9EE, 0xFFFFFFFF, 0xFFF4EDDF, 0xFF1E1B13, 0xFF4B4739, 0xFFBA1A1A,
      0xFF43664E, 0xFFFBBC04},
     {0xFFDBC66E, 0xFF534600, 0xFF1E3A2F, 0xFF15130B, 0xFF222017, 0xFF2D2A21, 0xFFE8E2D4, 0xFFCDC6B4, 0xFFFFB4AB,
      0xFF81C995, 0xFFFDE293}},
    {{0xFF855318, 0xFF693C00, 0xFFFFFDCB, 0xFFFFF8F5, 0xFFFFFFFF, 0xFFFAEBE0, 0xFF211A14, 0xFF51453A, 0xFFBA1A1A,
      0xFF404B24, 0xFFD27B00},
     {0xFFFCB975, 0xFF4A2800, 0xFF693C00, 0xFF19120C, 0xFF261E18, 0xFF302822, 0xFFEFE0D5, 0xFFD5C3B5, 0xFFFFB4AB,
      0xFFC0CC9A, 0xFFFFB85C}},
    {{0xFF6F528A, 0xFF563B70, 0xFFF0DBFF, 0xFFFFF7FE, 0xFFFFFFFF, 0xFFF4EBF3, 0xFF1E1A20, 0xFF4A454E, 0xFFBA1A1A,
      0xFF2A7B5B, 0xFFB07C00},
     {0xFFDBB9F9, 0xFF3E2458, 0xFF563B70, 0xFF151217, 0xFF221E24, 0xFF2C292E, 0xFFE8E0E8, 0xFFCCC4CE, 0xFFFFB4AB,
      0xFFF3B7BD, 0xFFFDE293}},
    {{0xFF8B4A62, 0xFF6F334A, 0xFFFFD9E3, 0xFFFFF8F8, 0xFFFFFFFF, 0xFFFAEAED, 0xFF22191C, 0xFF514347, 0xFFBA1A1A,
      0xFF2A7B5B, 0xFFB07C00},
     {0xFFFFB0CA, 0xFF541D33, 0xFF6F334A, 0xFF191114, 0xFF261D20, 0xFF31282A, 0xFFEFDFE2, 0xFFD5C2C6, 0xFFFFB4AB,
      0xFFEFBC95, 0xFFFDE293}},
    {{0xFF37693D, 0xFF1E5027, 0xFFB8F0B8, 0xFFF7FBF2, 0xFFFFFFFF, 0xFFEBEFE6, 0xFF181D18, 0xFF424940, 0xFFBA1A1A,
      0xFF37693D, 0xFFB07C00},
     {0xFF9DD49E, 0xFF023913, 0xFF1E5027, 0xFF101510, 0xFF1C211C, 0xFF272B26, 0xFFE0E4DB, 0xFFC1C9BE, 0xFFFFB4AB,
      0xFF9DD49E, 0xFFFDE293}},
    {{0xFF466730, 0xFF2F4F1B, 0xFFC7EEA9, 0xFFF8FAF0, 0xFFFFFFFF, 0xFFEDEFE4, 0xFF191D16, 0xFF43483E, 0xFFBA1A1A,
      0xFF466730, 0xFFB07C00},
     {0xFFACD28F, 0xFF2F4F1B, 0xFF193705, 0xFF11140E, 0xFF1D211A, 0xFF282B24, 0xFFE1E4D9, 0xFFC4C8BB, 0xFFFFB4AB,
      0xFFACD28F, 0xFFFDE293}},
};

// Channels 0 and 255 at t = 0.5 give 127.5, which lround takes to 128. t is not clamped: outside
// 0..1 a channel may leave 0..255, and QColor then becomes invalid.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // Channel-wise on 8-bit ARGB, rounded, like the toolkit's colour lerp.
    auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

// Undoes the sRGB curve for a channel in 0..1, because luminance is a weighted sum of linear
// light; 0.5 becomes about 0.214.
double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

QColor AppColorsExtension::onPrimary() const
{
    // The light theme01 primary has a luminance near 0.11 and gets white; the dark one, near 0.57,
    // gets near-black.
    return relativeLuminance(primary) > 0.5 ? QColor::fromRgba(0xFF121413) : QColor(Qt::white);
}

double AppColorsExtension::relativeLuminance(const QColor &c)
{
    // The weights add up to 1, so black gives 0 and white 1; alpha plays no part.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

AppColorsExtension AppColorsExtension::lerp(const AppColorsExtension &o, double t) const
{
    AppColorsExtension r;
    r.primary = lerpColor(primary, o.primary, t);
    r.primaryDark = lerpColor(primaryDark, o.primaryDark, t);
    r.primaryContainer = lerpColor(primaryContainer, o.primaryContainer, t);
    r.background = lerpColor(background, o.background, t);
    r.surface = lerpColor(surface, o.surface, t);
    r.border = lerpColor(border, o.border, t);
    r.textPrimary = lerpColor(textPrimary, o.textPrimary, t);
    r.textSecondary = lerpColor(textSecondary, o.textSecondary, t);
    r.expense = lerpColor(expense, o.expense, t);
    r.income = lerpColor(income, o.income, t);
    r.warning = lerpColor(warning, o.warning, t);
    return r;
}

AppColorsExtension AppColorsExtension::lerp(const QVariant &other, double t) const
{
    // The type must match exactly. Without this test value() would yield a default record of
    // invalid colours for a foreign type; an empty variant also stops here.
    if (other.metaType() != QMetaType::fromType<AppColorsExtension>())
        return *this;
    return lerp(other.value<AppColorsExtension>(), t);
}

AppColorsExtension AppColorsExtension::forPalette(AppPalette palette, bool dark)
{
    // The enum value is the row number, so rows must keep the enum's order and palette must be a
    // declared enumerator. theme03 in dark reads kSets[2][1].
    const RawSet &s = kSets[int(palette)][dark ? 1 : 0];
    auto c = [](QRgb v) { return QColor::fromRgba(v); };
    // Filled by position as well: this order must follow the member order in the class.
    return AppColorsExtension{c(s.primary), c(s.primaryDark), c(s.primaryContainer), c(s.background),
                              c(s.surface), c(s.border),      c(s.textPrimary),      c(s.textSecondary),
                              c(s.expense), c(s.income),      c(s.warning)};
}

AppColorsExtension AppColorsExtension::fallback()
{
    return forPalette(AppPalette::theme01, false);
}
