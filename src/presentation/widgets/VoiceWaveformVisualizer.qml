import QtQuick
import Fenvaro

// The animated bar waveform shown while speech recognition listens.
VoiceWaveformPainter {
    id: root
    implicitHeight: 32
    implicitWidth: 200
    color: Theme.colors.primary

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1500
        loops: Animation.Infinite
        running: root.visible
    }
}
