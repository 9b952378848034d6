#pragma once

#include <QByteArray>

namespace {
// A navigator with a few openers; results land in `log` as text.
const QByteArray kScene = R"(
import QtQuick
import Fenvaro

AppNavigator {
    id: nav
    property var log: []
    function record(tag, r) { log = log.concat([tag + ":" + (r === undefined ? "none" : String(r))]) }

    property Component page: Component {
        Rectangle { objectName: "pushedPage"; color: "red"
            MouseArea { anchors.fill: parent; onClicked: nav.record("pageClick", 1) } }
    }
    property Component form: Component {
        Column {
            id: formRoot
            objectName: "amountForm"
            height: 120
            Rectangle { width: 100; height: 120; color: "blue" }
            function save(v) { Navigator.close(formRoot, v) }
        }
    }
    property Component tall: Component {
        Rectangle { objectName: "tallSheet"; implicitHeight: 5000; color: "green" }
    }

    function confirm() {
        AppConfirmDialog.show({ title: "Hapus Transaksi?", message: "Transaksi ini akan dihapus.",
                                confirmLabel: "Hapus", icon: 0xF546 }, r => record("confirm", r))
    }
    function openForm() { AppFormSheet.show("Ubah Nominal", form, {}, r => record("form", r)) }
    function openPage() { Navigator.push(page, {}, r => record("page", r)) }
    function openTall() { Navigator.openSheet(tall, {}, r => record("tall", r)) }

    Rectangle { anchors.fill: parent; color: "white" }
}
)";
} // namespace
