/*
 * Turns exceptions into display text, taking an AppException's stored message directly and
 * decoding what() as UTF-8 for the others.
 */
#include "core/errors.h"

namespace Errors {

QString stripExceptionPrefix(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    text.replace(prefix, QString());
    return text;
}

QString displayText(const std::exception &e)
{
    if (auto *app = dynamic_cast<const AppException *>(&e))
        return stripExceptionPrefix(app->message());
    return stripExceptionPrefix(QString::fromUtf8(e.what()));
}

} // namespace Errors
