import QtQuick
import Fenvaro

// The animated bar waveform shown while speech recognition listens.
VoiceWaveformPainter {
    id: root
    implicitHeight: 32
    implicitWidth: 200
    color: Theme.colors.primary

    phase: clock.time % 1500 / 1500
    EndlessClock {
        id: clock
        running: true
    }
}
