#pragma once

#include <qcoro/qcorotask.h>

// Sign-out of the device's Google account at logout. This desktop keeps no
// device Google account, so the layer always fails; the caller logs it.
namespace GoogleSignOut {
/// Signs the device's Google account out; throws on this desktop.
QCoro::Task<> signOut();
} // namespace GoogleSignOut
