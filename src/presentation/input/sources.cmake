set(_fenvaro_input_singletons
    presentation/input/InputHubNavigation.qml
)
list(APPEND FENVARO_QML_SINGLETONS ${_fenvaro_input_singletons})
list(APPEND FENVARO_QML_FILES
    ${_fenvaro_input_singletons}
    presentation/input/InputHubPage.qml
    presentation/input/InputHubDialog.qml
    presentation/input/InputHubPhoneSheet.qml
    presentation/input/widgets/DraggableInputSheet.qml
    presentation/input/widgets/TransactionConfirmationSheet.qml
)
