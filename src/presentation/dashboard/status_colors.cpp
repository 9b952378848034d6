/*
 * Resolves a role by looking up the palette's Qt property of that name, so a renamed property
 * there breaks the lookup only at run time.
 */
#include "presentation/dashboard/status_colors.h"

#include <QMetaProperty>

QColor ThemeColor::resolve(const AppColorsExtension &colors) const
{
    QColor c = fixed;
    if (!role.isEmpty()) {
        const QMetaObject &mo = AppColorsExtension::staticMetaObject;
        const int index = mo.indexOfProperty(role.toLatin1().constData());
        if (index < 0)
            return {};
        c = mo.property(index).readOnGadget(&colors).value<QColor>();
    }
    // Multiplied, not replaced: alpha 0.5 at opacity 0.7 gives 0.35.
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}
