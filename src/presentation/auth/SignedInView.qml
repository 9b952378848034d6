import QtQuick
import Fenvaro

// What a signed-in user sees: the biometric gate, then the main layout.
BiometricGate {
    child: Component { MainLayoutPage {} }
}
