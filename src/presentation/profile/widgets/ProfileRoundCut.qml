import QtQuick
import Qt5Compat.GraphicalEffects

// A picture cut round by its mask. Loaded by address once there is a
// picture, so only a user with an avatar loads the graphical effects.
OpacityMask {
    objectName: "avatarRoundCut"
}
