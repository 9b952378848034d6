import QtQuick
import Fenvaro

// The home of the application: the login screen without a signed-in user,
// the biometric gate with the main layout with one. It switches only when a
// user appears or disappears; a new user object for the same session keeps
// the gate, the main layout and their state.
Item {
    id: root
    objectName: "authGate"
    readonly property bool signedIn: App.authProvider ? App.authProvider.signedIn : false
    readonly property Item current: loader.item // qmllint disable type

    // Nothing opened for the signed-out user stays above the login screen.
    onSignedInChanged: if (!signedIn) Navigator.closeAll()

    // By address: only the side shown is compiled, so a start-up with a
    // saved login never compiles the sign-in screens.
    Loader {
        id: loader
        anchors.fill: parent
        source: root.signedIn ? Qt.resolvedUrl("SignedInView.qml") : Qt.resolvedUrl("LoginPage.qml")
    }
}
