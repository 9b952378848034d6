list(APPEND FENVARO_QML_FILES
    presentation/notification/NotificationPage.qml
    presentation/widgets/NotificationBellButton.qml
    presentation/widgets/BackgroundTaskStatusCard.qml
)
