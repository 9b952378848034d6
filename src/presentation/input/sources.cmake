set(_fenvaro_input_singletons
    presentation/input/InputHubNavigation.qml
)
list(APPEND FENVARO_QML_SINGLETONS ${_fenvaro_input_singletons})
list(APPEND FENVARO_QML_FILES
    ${_fenvaro_input_singletons}
    presentation/input/InputHubPage.qml
    presentation/input/InputHubDialog.qml
    presentation/input/InputHubPhoneSheet.qml
    presentation/input/EditTransactionPage.qml
    presentation/input/widgets/DraggableInputSheet.qml
    presentation/input/widgets/DraggableInputSheetScope.qml
    presentation/input/widgets/InputHubDragHeader.qml
    presentation/input/widgets/CustomNumpad.qml
    presentation/input/widgets/TransactionTypeSwitch.qml
    presentation/input/widgets/ManualInputTab.qml
    presentation/input/widgets/AiTextTab.qml
    presentation/input/widgets/ScanReceiptTab.qml
    presentation/input/widgets/CategoryPickerSheet.qml
    presentation/input/widgets/TransactionConfirmationSheet.qml
    presentation/input/widgets/EditAmountSheet.qml
    presentation/input/widgets/EditNoteSheet.qml
    presentation/input/widgets/CameraCornerAccent.qml
    presentation/input/widgets/ScanTipsSheet.qml
    presentation/input/CameraScannerPage.qml
)
# The capture screens' controllers and rules.
list(APPEND FENVARO_SOURCES
    presentation/input/input_hub_page.h presentation/input/input_hub_page.cpp
    presentation/input/edit_transaction_page.h presentation/input/edit_transaction_page.cpp
    presentation/input/widgets/custom_numpad.h presentation/input/widgets/custom_numpad.cpp
    presentation/input/widgets/manual_input_tab.h presentation/input/widgets/manual_input_tab.cpp
    presentation/input/widgets/draggable_input_sheet.h presentation/input/widgets/draggable_input_sheet.cpp
    presentation/input/widgets/category_picker_sheet.h presentation/input/widgets/category_picker_sheet.cpp
    presentation/input/widgets/budget_warning_toast.h presentation/input/widgets/budget_warning_toast.cpp
    presentation/input/widgets/ai_text_tab.h presentation/input/widgets/ai_text_tab.cpp
    presentation/input/widgets/scan_receipt_tab.h presentation/input/widgets/scan_receipt_tab.cpp
    presentation/input/widgets/transaction_confirmation_sheet.h presentation/input/widgets/transaction_confirmation_sheet.cpp
    presentation/input/widgets/camera_corner_accent.h presentation/input/widgets/camera_corner_accent.cpp
    presentation/input/camera_scanner_page.h presentation/input/camera_scanner_page.cpp
)
