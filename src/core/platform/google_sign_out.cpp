/*
 * Refuses every sign-out with an AppException delivered through the returned task.
 */
#include "core/platform/google_sign_out.h"

#include "core/errors.h"

QCoro::Task<> GoogleSignOut::signOut()
{
    throw AppException(QStringLiteral("Google account sign-out is not available on this desktop"));
    co_return;
}
