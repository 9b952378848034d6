list(APPEND FENVARO_QML_FILES
    presentation/notification/NotificationPage.qml
)
