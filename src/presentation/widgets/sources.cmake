list(APPEND FENVARO_SOURCES
    presentation/widgets/theme_attached.h presentation/widgets/theme_attached.cpp
    presentation/widgets/platform_layout_attached.h presentation/widgets/platform_layout_attached.cpp
    presentation/widgets/icons.h presentation/widgets/icons.cpp
    presentation/widgets/widget_rules.h presentation/widgets/widget_rules.cpp
    presentation/widgets/text_limit_rules.h presentation/widgets/text_limit_rules.cpp
    presentation/widgets/toast_controller.h presentation/widgets/toast_controller.cpp
    presentation/widgets/voice_waveform_painter.h presentation/widgets/voice_waveform_painter.cpp
    presentation/widgets/date_selection.h presentation/widgets/date_selection.cpp
    presentation/widgets/speech_dictation.h presentation/widgets/speech_dictation.cpp
    presentation/widgets/holder_page.h presentation/widgets/holder_page.cpp
    presentation/widgets/endless_clock.h presentation/widgets/endless_clock.cpp
    presentation/widgets/thousands_separator_formatter.h presentation/widgets/thousands_separator_formatter.cpp
    presentation/widgets/keyboard_focus.h presentation/widgets/keyboard_focus.cpp
)
set(_fenvaro_widget_singletons
    presentation/widgets/Navigator.qml
    presentation/widgets/AppConfirmDialog.qml
    presentation/widgets/AppFormSheet.qml
    presentation/widgets/AppDatePicker.qml
)
list(APPEND FENVARO_QML_SINGLETONS ${_fenvaro_widget_singletons})
list(APPEND FENVARO_QML_FILES
    ${_fenvaro_widget_singletons}
    presentation/widgets/AppNavigator.qml
    presentation/widgets/NavEntryBase.qml
    presentation/widgets/NavPageEntry.qml
    presentation/widgets/NavDialogEntry.qml
    presentation/widgets/NavSheetEntry.qml
    presentation/widgets/ToastHost.qml
    presentation/widgets/ToastView.qml
    presentation/widgets/AppIcon.qml
    presentation/widgets/AppText.qml
    presentation/widgets/FigureLine.qml
    presentation/widgets/AppBarTitle.qml
    presentation/widgets/AppButton.qml
    presentation/widgets/BusyDots.qml
    presentation/widgets/ConfirmDialogView.qml
    presentation/widgets/AppFormBottomSheet.qml
    presentation/widgets/CustomDropdown.qml
    presentation/widgets/HorizontalScrollWheel.qml
    presentation/widgets/OvalColorSwatch.qml
    presentation/widgets/SoftGlow.qml
    presentation/widgets/OvalColorPreviewRow.qml
    presentation/widgets/NotificationBellButton.qml
    presentation/widgets/BackgroundTaskStatusCard.qml
    presentation/widgets/VoiceWaveformVisualizer.qml
    presentation/widgets/DatePickerView.qml
    presentation/widgets/DatePickerMonthGrid.qml
    presentation/widgets/AmountTextField.qml
    presentation/widgets/AppToolTip.qml
)
